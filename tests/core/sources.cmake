# The sources of the core's suite (core_tests), one list for the native build and for the
# Windows and browser builds that run the same suite.
set(raycast_core_test_sources
  caster_boundaries_test.cpp
  caster_robustness_test.cpp
  caster_test.cpp
  colouring_test.cpp
  correctly_rounded_trig_test.cpp
  random_generator_test.cpp
  world_test.cpp
)
list(TRANSFORM raycast_core_test_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

# The fast frame paths against the plain definitions they replace.
set(raycast_fast_path_test_sources ${CMAKE_CURRENT_LIST_DIR}/fast_paths_test.cpp)
