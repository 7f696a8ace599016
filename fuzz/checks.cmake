# The checks and seeds of the fuzz targets. The fuzz build links them into
# the targets; the ordinary builds into the replay test of tests/fuzz_regressions.
set(VADIRU_FUZZ_CHECK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/check_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avi_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/seeds.cpp)
