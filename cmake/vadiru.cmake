# Shared build settings for the project's own targets.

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

# Warnings are errors in the project's own code (not in GoogleTest).
function(vadiru_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wshadow -Wformat=2 -Wno-missing-field-initializers)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
endfunction()
