# Tolvary: every set-up step goes through here.
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build run accounts test test-sanitize soak bench clean

setup:
	@scripts/setup.sh

# A new build folder uses Ninja when it is installed: it starts every file as soon as what that
# file needs is built. A folder made before keeps the generator it was made with.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))

configure: setup
	@cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the game and its generated assets; `make test` builds the rest.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tolvary tolvary_assets
	@$(BUILD)/tolvary $(ARGS)

# The account service for online play (switches through ARGS).
accounts: build
	@$(BUILD)/tolvary-accounts $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE soak

# AddressSanitizer + UndefinedBehaviorSanitizer build of the same tests.
test-sanitize: setup
	@cmake -S . -B $(SAN_BUILD) $(call generator,$(SAN_BUILD)) -DCMAKE_BUILD_TYPE=Debug -DTOLVARY_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'nosan|soak'

# The game server's long runs: 16 players for a minute, and a SIGKILL under load.
soak: build
	@cd $(BUILD) && ctest --output-on-failure -L soak

# Each benchmark with a floor prints it beside its time and the ratio; then the game's start as
# a process beside a bare window's; BENCH_BUILD=0 skips the clean build's timing (a few minutes).
BENCH_BUILD ?= 1
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tolvary_bench tolvary tolvary_assets tolvary_bare_window
	@$(BUILD)/bench/tolvary_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	@scripts/bench_start.sh $(BUILD)
	@if [ "$(BENCH_BUILD)" != 0 ]; then scripts/bench_build.sh; fi

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
