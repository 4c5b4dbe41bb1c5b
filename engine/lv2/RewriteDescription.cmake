# Rewrites the LV2 description that JUCE's helper generated in the bundle BUNDLE, in place:
# - the labels of a list parameter sit at the values the plug-in reads (its item numbers within the parameter's
#   range), where the helper puts them at normalised positions (0, 1/3, 2/3, 1) that the plug-in reads as other
#   items;
# - the maker's e-mail becomes a mailto: address, as foaf:mbox requires;
# - presets without a label (the single unnamed program) are left out: hosts would list an empty entry.
# Running it twice gives the same files.
cmake_minimum_required(VERSION 3.22)

if(NOT BUNDLE OR NOT EXISTS "${BUNDLE}/dsp.ttl" OR NOT EXISTS "${BUNDLE}/manifest.ttl")
    message(FATAL_ERROR "no LV2 description in '${BUNDLE}'")
endif()

# CMake lists are split at semicolons (except inside square brackets), both of which Turtle uses everywhere: they
# are stood in for while the text is cut into its statements (which JUCE separates by blank lines).
set(semi "@SEMICOLON@")
set(open "@OPEN@")
set(close "@CLOSE@")

function(read_statements file out)
    file(READ "${file}" text)
    string(REPLACE ";" "${semi}" text "${text}")
    string(REPLACE "[" "${open}" text "${text}")
    string(REPLACE "]" "${close}" text "${text}")
    string(REPLACE "\n\n" ";" statements "${text}")
    set(${out} "${statements}" PARENT_SCOPE)
endfunction()

function(write_statements file statements)
    string(REPLACE ";" "\n\n" text "${statements}")
    string(REPLACE "${semi}" ";" text "${text}")
    string(REPLACE "${open}" "[" text "${text}")
    string(REPLACE "${close}" "]" text "${text}")
    file(WRITE "${file}" "${text}")
endfunction()

read_statements("${BUNDLE}/dsp.ttl" statements)
set(result "")

foreach(statement IN LISTS statements)
    if(statement MATCHES "lv2:scalePoint")
        if(NOT statement MATCHES "lv2:minimum ([-0-9]+)[ \t]*${semi}" )
            message(FATAL_ERROR "a list parameter without a whole minimum:\n${statement}")
        endif()
        set(lowest "${CMAKE_MATCH_1}")
        if(NOT statement MATCHES "lv2:maximum ([-0-9]+)[ \t]*${semi}")
            message(FATAL_ERROR "a list parameter without a whole maximum:\n${statement}")
        endif()
        set(highest "${CMAKE_MATCH_1}")

        # The pieces after each "rdf:value " start with the value of one label, in item order.
        string(REPLACE "rdf:value " ";" pieces "${statement}")
        list(LENGTH pieces count)
        math(EXPR labels "${count} - 1")
        math(EXPR span "${highest} - ${lowest}")
        math(EXPR steps "${labels} - 1")
        if(labels LESS 2 OR NOT span EQUAL steps)
            message(FATAL_ERROR "${labels} labels do not match the range ${lowest}..${highest}:\n${statement}")
        endif()

        list(GET pieces 0 rewritten)
        foreach(item RANGE 1 ${labels})
            list(GET pieces ${item} piece)
            math(EXPR value "${lowest} + ${item} - 1")
            string(REGEX REPLACE "^[^ \t]+" "${value}" piece "${piece}")
            string(APPEND rewritten "rdf:value ${piece}")
        endforeach()
        set(statement "${rewritten}")
    endif()

    string(REGEX REPLACE "foaf:mbox <([^>:]+@[^>]+)>" "foaf:mbox <mailto:\\1>" statement "${statement}")
    list(APPEND result "${statement}")
endforeach()

write_statements("${BUNDLE}/dsp.ttl" "${result}")

read_statements("${BUNDLE}/manifest.ttl" statements)
set(result "")

foreach(statement IN LISTS statements)
    if(statement MATCHES "a pset:Preset" AND statement MATCHES "rdfs:label \"\"")
        continue()
    endif()
    list(APPEND result "${statement}")
endforeach()

write_statements("${BUNDLE}/manifest.ttl" "${result}")
