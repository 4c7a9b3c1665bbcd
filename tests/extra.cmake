# The client tests check that the sound generator writes every sound the game loads.
if(TARGET tolvary_client_tests)
  if(NOT TARGET tolvary_gen_sound)
    add_subdirectory("${CMAKE_SOURCE_DIR}/tools/gen_assets/sound"
                     "${CMAKE_BINARY_DIR}/tools/gen_assets/sound")
  endif()
  target_link_libraries(tolvary_client_tests PRIVATE tolvary_gen_sound)
endif()

# The libFuzzer targets need clang.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_subdirectory("${CMAKE_CURRENT_SOURCE_DIR}/fuzz" "${CMAKE_CURRENT_BINARY_DIR}/fuzz")
endif()
