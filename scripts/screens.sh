#!/bin/sh
# Takes the README's pictures with the game itself (test mode, no screen) into docs/screens/.
# Usage: scripts/screens.sh [build folder]   (the game must be built: make build)
set -eu
build=${1:-build}
game="$build/tolvary"
out=docs/screens
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"

shot() {
  name=$1
  shift
  # Each picture in a data folder of its own: test saves never meet.
  mkdir -p "$data/$name"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$data/$name" HOME="$data/$name" \
    "$game" --test-mode --no-update "$@" --shot="$out/$name.png" >/dev/null 2>&1 &
}

shot hub --home
shot home_menu --home --home-view=menu
shot home_shop --home --home-view=shop
shot home_garden --home --home-view=garden
shot home_decor --home --home-view=decor
shot home_visit --home --home-view=visit
wait
shot minigames --home --home-view=minigames
shot creatures --home --home-view=creatures
shot bag --home --home-view=bag
shot account --home --home-view=account
wait
for place in village refuge foret mare plaine maison; do
  shot "$place" --start-location="$place" --hour=11
done
wait
shot foret_nuit --start-location=foret --hour=23
shot refuge_nuit --start-location=refuge --hour=23
shot plaine_carte --start-location=plaine --hour=11 --camera-zoom=0.6
wait
ls "$out"
