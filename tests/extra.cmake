# Test targets that need a particular tool chain.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_subdirectory("${CMAKE_CURRENT_SOURCE_DIR}/fuzz" "${CMAKE_CURRENT_BINARY_DIR}/fuzz")
endif()
