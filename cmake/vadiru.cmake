# Shared build settings for the project's own targets.

option(VADIRU_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
option(VADIRU_FAST_LINKER "Link with lld (clang) or gold (GCC on Linux)" ON)
option(VADIRU_DEBUG_INFO_LINES "Debug info of line tables only (-g1)" ON)

if(VADIRU_SANITIZE AND VADIRU_TSAN)
  message(FATAL_ERROR "VADIRU_SANITIZE and VADIRU_TSAN exclude each other: build them in two trees")
endif()
if(VADIRU_SANITIZE)
  # -O1: AddressSanitizer's own advice for bearable speed; the simulated
  # encoder's JPEG work runs several times faster than at -O0.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# clang's: it knows pthread_mutex_clocklock, which GCC 12's does not (it then
# reports races on everything the gate guards).
if(VADIRU_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VADIRU_TSAN needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Line tables are all the debug info the trees need: sanitizer reports and
# backtraces name file and line from them, and full debug info cost about
# 15 % of the compile time and three quarters of bin/.
if(VADIRU_DEBUG_INFO_LINES)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g1>)
endif()

# The faster linkers where the toolchain has them: lld for clang, gold for
# GCC on Linux. Debian's mingw GCC runs its own GNU ld whatever -fuse-ld
# says (collect2 takes the linker it was built with), so it gets none.
if(VADIRU_FAST_LINKER AND NOT WIN32)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(VADIRU_LINKER ld.lld)
    set(linker lld)
  else()
    find_program(VADIRU_LINKER ld.gold)
    set(linker gold)
  endif()
  if(VADIRU_LINKER)
    add_link_options(-fuse-ld=${linker})
  endif()
endif()

# Unity builds: all sources of a target compile as one translation unit, so
# the standard and GoogleTest headers are parsed once a target, not once a
# file: about half the compile time of a tree. One unit a target (not
# batches) keeps the rule simple and stable as files come and go: no two
# sources of a target define the same file-local name, nor shadow another's.
# The sources below break it (each names the other source it meets) and
# compile alone. A tree configured with -DVADIRU_UNITY_BUILD=OFF
# -DVADIRU_TEST_PCH=OFF compiles every file on its own, and so finds a
# missing include; at 3.5 times the CPU time it is no tree of make test.
if(VADIRU_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL vadiru_unity_exceptions)
endif()
function(vadiru_unity_alone target)
  if(TARGET ${target})
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
    set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()
function(vadiru_unity_exceptions)
  vadiru_unity_alone(vadiru_platform platform/posix/profile.cpp)        # open() of named_mutex.cpp
  vadiru_unity_alone(vadiru_frame frame/gate.cpp)                       # its anonymous types in a header's class
  vadiru_unity_alone(vadiru_exports exports/session.cpp)                # mark_session_open() of cap_session.cpp
  # Some of the engine's steps share file-local names: those compile alone,
  # the rest as one unit (a sixth of the CPU time file by file took).
  vadiru_unity_alone(vadiru_playback playback/cache_reader.cpp          # fail_playback()
                     playback/cache_sizes.cpp                           # shadows bAudio, bAnyWav
                     playback/playback_thread.cpp                       # queue_limit
                     playback/preparation.cpp                           # register_cache() ...
                     playback/show_frame.cpp                            # loc_no_item
                     playback/thread_wake.cpp)                          # wake
  # File by file: the commands share file-local names (each its usage), and
  # the tool's tests take from its library only the files they need.
  if(TARGET vadiru_tools)
    set_target_properties(vadiru_tools PROPERTIES UNITY_BUILD OFF)
  endif()
  vadiru_unity_alone(media_tests tests/media/file_info_test.cpp         # shadow bytes
                     tests/media/reconcile_test.cpp
                     tests/media/wav_reader_test.cpp)                   # Defect of avi_reader_test.cpp
  vadiru_unity_alone(pictures_overlay_test tests/pictures/frame_number.cpp) # shadows overlay_video_test.cpp
endfunction()

# Warnings are errors in the project's own code (not in GoogleTest).
function(vadiru_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wshadow -Wformat=2 -Wno-missing-field-initializers)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
endfunction()
