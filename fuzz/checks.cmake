# The checks and seeds of the fuzz targets, one library for the fuzz targets
# and for the replay test of tests/fuzz_regressions in the ordinary builds
# (whichever comes first makes it).
if(NOT TARGET vadiru_fuzz_checks)
  add_library(vadiru_fuzz_checks STATIC
    ${CMAKE_CURRENT_LIST_DIR}/check_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/avi_checks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wav_checks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seeds.cpp)
  vadiru_target_settings(vadiru_fuzz_checks)
  target_link_libraries(vadiru_fuzz_checks PUBLIC vadiru_fixtures vadiru_clipmaker)
endif()
