# Included by CTest before the tests (see vadiru_add_gtest in
# tests/CMakeLists.txt) with EXECUTABLE, EMULATOR, WORKING_DIRECTORY,
# CTEST_FILE, TIMEOUT (a case's), PROCESSORS, RUN_SERIAL and ENVIRONMENT set: lists the
# cases of a GoogleTest program and writes CTEST_FILE with one test per suite,
# `Suite.*`, run in one process as `--gtest_filter=Suite.*`. A failing case
# is named in the suite's output.

execute_process(COMMAND ${EMULATOR} ${EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

string(REPLACE "\r" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
unset(suite)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(cases_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
    list(APPEND cases_${suite} ${CMAKE_MATCH_1})
  endif()
endforeach()
# A program that lists nothing (Wine that failed to start it on a loaded
# machine, say) fails the run: its tests must not vanish from it unseen.
if(NOT suites)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests listed no tests:\n${listing}${errors}")
endif()

# [==[ ]==] quoting: names and paths pass through as they are.
set(emulator_args "")
foreach(arg IN LISTS EMULATOR)
  string(APPEND emulator_args " [==[${arg}]==]")
endforeach()
list(GET EMULATOR 0 wrapper)
set(content "")
foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  # A suite's cases take a small part of their limits: the sum of four.
  if(count GREATER 4)
    set(count 4)
  endif()
  math(EXPR limit "${TIMEOUT} * ${count}")
  # The suites with the longest limits start first (CTest's COST; a clean
  # tree has no times of an earlier run), so that none of them is the last
  # one still running; before them those run through a wrapper of their own
  # (the pictures' X server and Wine session), which runs one at a time.
  set(cost ${limit})
  if(NOT wrapper MATCHES "/wine-run.sh$")
    math(EXPR cost "${limit} * 10")
  endif()
  string(APPEND content
    "add_test([==[${suite}.*]==]${emulator_args} [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}.*]==] PROPERTIES TIMEOUT ${limit} COST ${cost} PROCESSORS ${PROCESSORS}"
    " RUN_SERIAL ${RUN_SERIAL} WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ENVIRONMENT [==[${ENVIRONMENT}]==]"
    " FIXTURES_REQUIRED made_clips)\n")
endforeach()
file(WRITE ${CTEST_FILE} "${content}")
