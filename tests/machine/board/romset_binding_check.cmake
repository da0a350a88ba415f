# Runs corvane-romset-binding on images of the right sizes with a table whose third line is bad:
# the build must stop there, naming the table file and the line.
set(dir "${WORK_DIR}/romset_binding_check")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")
string(REPEAT "A" 65536 image64)
string(REPEAT "A" 8192 image8)
file(WRITE "${dir}/main.bin" "${image64}")
file(WRITE "${dir}/sound.bin" "${image64}")
file(WRITE "${dir}/bank1.bin" "${image8}")
file(WRITE "${dir}/table.txt" "# demo\n4096 mathbox 12345678\n8192 main:FFFFE000 12345678\n")
execute_process(COMMAND "${TOOL}" --main "${dir}/main.bin" --bank1 "${dir}/bank1.bin" --sound "${dir}/sound.bin"
                        --table "${dir}/table.txt" -o "${dir}/out.cpp"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a bad table was accepted")
endif()
if(NOT err MATCHES "table\\.txt: line 3: ")
  message(FATAL_ERROR "the message does not name the file and the line: ${err}")
endif()
if(EXISTS "${dir}/out.cpp")
  message(FATAL_ERROR "an output was written for a bad table")
endif()
