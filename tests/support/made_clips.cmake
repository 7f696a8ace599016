# cmake -DSTORE=DIR [-DFRESH=ON] -P made_clips.cmake: removes the store of
# made clips (support/made_clips.h); FRESH makes it anew, empty.
file(REMOVE_RECURSE "${STORE}")
if(FRESH)
  file(MAKE_DIRECTORY "${STORE}")
endif()
