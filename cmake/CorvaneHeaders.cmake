# corvane_headers(TARGET FOLDER [INTERFACE]): TARGET's headers are those under src/FOLDER, included
# as "FOLDER/...". Each folder has an include root of its own in the build tree that holds only a
# link to that folder, so a target sees its own headers and those of what it links, and no others:
# an include of a folder the target does not link fails to compile.
function(corvane_headers target folder)
  set(root "${CMAKE_BINARY_DIR}/include/${folder}")
  set(link "${root}/${folder}")
  if(NOT IS_SYMLINK "${link}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${link}" SYMBOLIC)
  endif()
  set(scope PUBLIC)
  if("${ARGV2}" STREQUAL "INTERFACE")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()
