# corvane_recompile(TARGET name DESCRIPTION file
#                   IMAGE main.bin | SOURCE main.asm
#                   [BANK1 bank1.bin | BANK1_SOURCE bank1.asm]
#                   [PARTS n] [LIBS lib...] [DEPENDS file...])
#
# Builds the static library `name` from a 6809 program: assembles SOURCE (and BANK1_SOURCE,
# whose $6000-$7FFF become the second bank) with m6809-asm when no image is given, runs
# m6809-recompile into ${CMAKE_BINARY_DIR}/generated/<name>/ and compiles the result. The
# library's users include "<program>.h" (the description's `program` name) for the routine
# table, the fingerprint and the routine declarations. LIBS name the runtime the generated code
# is written against (default corvane_recompiled, the main CPU's runtime).
function(corvane_recompile)
  cmake_parse_arguments(R "" "TARGET;DESCRIPTION;IMAGE;SOURCE;BANK1;BANK1_SOURCE;PARTS" "LIBS;DEPENDS" ${ARGN})
  if(NOT R_TARGET OR NOT R_DESCRIPTION OR (NOT R_IMAGE AND NOT R_SOURCE))
    message(FATAL_ERROR "corvane_recompile: TARGET, DESCRIPTION and IMAGE or SOURCE are required")
  endif()
  if(NOT R_PARTS)
    set(R_PARTS 1)
  endif()
  if(NOT R_LIBS)
    set(R_LIBS corvane_recompiled)
  endif()
  get_filename_component(R_DESCRIPTION "${R_DESCRIPTION}" ABSOLUTE)
  set(out "${CMAKE_BINARY_DIR}/generated/${R_TARGET}")

  # The file names follow the description's program name.
  file(STRINGS "${R_DESCRIPTION}" program_lines REGEX "^[ \t]*program[ \t]+[A-Za-z_][A-Za-z0-9_]*")
  list(LENGTH program_lines n)
  if(NOT n EQUAL 1)
    message(FATAL_ERROR "${R_DESCRIPTION}: needs exactly one 'program NAME' line")
  endif()
  string(REGEX REPLACE "^[ \t]*program[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\1" program "${program_lines}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${R_DESCRIPTION}")

  set(image "${R_IMAGE}")
  if(NOT image)
    if(NOT TARGET m6809-asm)
      message(FATAL_ERROR "corvane_recompile(${R_TARGET}): SOURCE needs the m6809-asm tool")
    endif()
    get_filename_component(src "${R_SOURCE}" ABSOLUTE)
    set(image "${out}/${R_TARGET}.bin")
    add_custom_command(OUTPUT "${image}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
      COMMAND m6809-asm -o "${image}" "${src}"
      DEPENDS m6809-asm "${src}" ${R_DEPENDS}
      COMMENT "Assembling ${R_SOURCE}" VERBATIM)
  endif()
  set(bank1_args "")
  set(bank1 "${R_BANK1}")
  if(R_BANK1_SOURCE)
    get_filename_component(bsrc "${R_BANK1_SOURCE}" ABSOLUTE)
    set(bank1 "${out}/${R_TARGET}_bank1_full.bin")
    add_custom_command(OUTPUT "${bank1}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
      COMMAND m6809-asm -o "${bank1}" "${bsrc}"
      DEPENDS m6809-asm "${bsrc}" ${R_DEPENDS}
      COMMENT "Assembling ${R_BANK1_SOURCE} (second bank)" VERBATIM)
    set(bank1_args --bank1-window "${bank1}")
  elseif(bank1)
    set(bank1_args --bank1 "${bank1}")
  endif()

  set(outputs "${out}/${program}.h" "${out}/${program}_table.cpp")
  math(EXPR last "${R_PARTS} - 1")
  foreach(i RANGE ${last})
    list(APPEND outputs "${out}/${program}_${i}.cpp")
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND m6809-recompile --image "${image}" ${bank1_args} --description "${R_DESCRIPTION}" --out "${out}"
            --parts ${R_PARTS}
    COMMAND ${CMAKE_COMMAND} -E touch_nocreate ${outputs}
    DEPENDS m6809-recompile "${image}" ${bank1} "${R_DESCRIPTION}"
    COMMENT "Recompiling ${R_TARGET}" VERBATIM)
  add_library(${R_TARGET} STATIC ${outputs})
  target_include_directories(${R_TARGET} PUBLIC "${out}")
  target_link_libraries(${R_TARGET} PUBLIC recompiled_support ${R_LIBS})
  # Generated code is always optimised: it is the machine's CPU.
  target_compile_options(${R_TARGET} PRIVATE -O2 -Wno-unused-label)
endfunction()
