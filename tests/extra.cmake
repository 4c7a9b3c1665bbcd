# The client tests check that the sound generator writes every sound the game loads.
if(TARGET tolvary_client_tests)
  if(NOT TARGET tolvary_gen_sound)
    add_subdirectory("${CMAKE_SOURCE_DIR}/tools/gen_assets/sound"
                     "${CMAKE_BINARY_DIR}/tools/gen_assets/sound")
  endif()
  target_link_libraries(tolvary_client_tests PRIVATE tolvary_gen_sound)
endif()
