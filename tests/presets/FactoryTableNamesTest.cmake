# Runs the factory preset generator on copies of the real table whose first preset name holds one character that
# must be refused (it breaks the generator's own parsing, or a file name on some system), and on the table as it is.
#   cmake -DGENERATOR=... -DTABLE=... -DWORK=<scratch folder> -P FactoryTableNamesTest.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/staging")
file(READ "${TABLE}" table)

function(generate table_file result_var output_var)
    file(REMOVE_RECURSE "${WORK}/staging")
    file(MAKE_DIRECTORY "${WORK}/staging")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DTABLE=${table_file}" "-DARCHIVE=${WORK}/out.zip" -P "${GENERATOR}"
                    WORKING_DIRECTORY "${WORK}/staging" RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
    set(${result_var} "${result}" PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

generate("${TABLE}" result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the real table was refused: ${output}")
endif()

set(failures "")
# The name "Wide & Clean Chorus 01" gets the character in its middle; "&" itself is harmless and stays allowed.
foreach(character ";" "\\" "[" "]" "\"" "<" ">" "|" "?" "*")
    string(REPLACE "Wide & Clean Chorus 01" "Wide & Cl${character}ean Chorus 01" changed "${table}")
    if(changed STREQUAL table)
        message(FATAL_ERROR "the table no longer holds the preset this test renames")
    endif()
    file(WRITE "${WORK}/table.csv" "${changed}")
    generate("${WORK}/table.csv" result output)
    if(result EQUAL 0 OR NOT output MATCHES "are not allowed")
        string(APPEND failures " '${character}'")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")

if(failures)
    message(FATAL_ERROR "names with these characters were accepted:${failures}")
endif()
