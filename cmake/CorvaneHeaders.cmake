# corvane_headers(TARGET FOLDER [INTERFACE]): TARGET's headers are those under src/FOLDER, included
# as "FOLDER/...". Each folder has an include root of its own in the build tree that holds only a
# link to that folder, so a target sees its own headers and those of what it links, and no others:
# an include of a folder the target does not link fails to compile.
function(corvane_headers target folder)
  corvane_include_root(${target} "src/${folder}" "${folder}" "${folder}" ${ARGN})
endfunction()

# corvane_tool_headers(TARGET FOLDER [INTERFACE]): the same for a tool folder, tools/FOLDER,
# included as "FOLDER/..." (its root is include/tools/FOLDER).
function(corvane_tool_headers target folder)
  corvane_include_root(${target} "tools/${folder}" "tools/${folder}" "${folder}" ${ARGN})
endfunction()

# The include root include/ROOT holding only the link NAME to the source folder SOURCE.
function(corvane_include_root target source root name)
  set(root "${CMAKE_BINARY_DIR}/include/${root}")
  set(link "${root}/${name}")
  if(NOT IS_SYMLINK "${link}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${source}" "${link}" SYMBOLIC)
  endif()
  set(scope PUBLIC)
  if("${ARGV4}" STREQUAL "INTERFACE")
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()
