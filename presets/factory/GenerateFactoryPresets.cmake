# Writes one preset file per row of the factory preset table and packs them as a zip archive.
#   cmake -E chdir STAGING cmake -DTABLE=FactoryPresets.csv -DARCHIVE="Factory Presets.zip" -P GenerateFactoryPresets.cmake
#
# The files have the legacy form the preset manager reads: root PARAMS, one PARAM per host parameter in ascending
# order of the IDs, each value with at least one decimal. The archive holds the folder "Factory Presets/" with the
# presets, and one folder inside it per distinct value of the table's folder column.

cmake_minimum_required(VERSION 3.22)

foreach(required TABLE ARCHIVE)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "GenerateFactoryPresets.cmake needs -D${required}=...")
    endif()
endforeach()

set(expected_ids bright dark flutter flutterspeedsync flutterspeedtime fluttertimemode instability instabilitytype
    intensity noise saturate tapefluttertype tonecontrol volume warble warblespeedsync warblespeedtime
    warbletimemode warblewidth width)
set(extension ".hushswaymachinepreset")

# Checked in the raw text, line by line: CMake's list handling would split a line at ";" and join lines at an
# unbalanced "[" before a check of the parsed lines saw them. ";", "[", "]" and "\\" break that handling; the
# others are not allowed in file names on every system the archive is unpacked on.
file(READ "${TABLE}" raw)
string(REPLACE "\\" "@backslash@" raw "${raw}")
string(REPLACE ";" "@semicolon@" raw "${raw}")
string(REPLACE "[" "@bracket@" raw "${raw}")
string(REPLACE "]" "@bracket@" raw "${raw}")
string(REPLACE "\n" ";" raw_lines "${raw}")
set(raw_number 0)
foreach(raw_line IN LISTS raw_lines)
    math(EXPR raw_number "${raw_number} + 1")
    if(NOT raw_line MATCHES "^[ \t]*#" AND raw_line MATCHES "@backslash@|@semicolon@|@bracket@|[\"<>|?*]")
        message(FATAL_ERROR "${TABLE}:${raw_number}: characters ; \\ [ ] \" < > | ? * are not allowed")
    endif()
endforeach()

file(STRINGS "${TABLE}" lines ENCODING UTF-8)

set(header "")
set(names "")
set(count 0)
set(line_number 0)
set(files "")

foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(STRIP "${line}" line)

    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()

    # Blanks around the commas only line the columns up.
    string(REGEX REPLACE "[ \t]*,[ \t]*" ";" fields "${line}")

    if(NOT header)
        set(header "${fields}")
        list(SUBLIST header 2 -1 ids)
        list(GET header 0 first)
        list(GET header 1 second)
        if(NOT first STREQUAL "folder" OR NOT second STREQUAL "name" OR NOT ids STREQUAL expected_ids)
            message(FATAL_ERROR "${TABLE}:${line_number}: the header must be folder, name and the twenty parameter IDs in ascending order")
        endif()
        continue()
    endif()

    list(LENGTH fields field_count)
    if(NOT field_count EQUAL 22)
        message(FATAL_ERROR "${TABLE}:${line_number}: ${field_count} fields, 22 expected")
    endif()

    list(GET fields 0 folder)
    list(GET fields 1 name)

    if(name STREQUAL "" OR name MATCHES "[/:]" OR folder MATCHES "[/:]" OR name MATCHES "^\\." OR folder MATCHES "^\\.")
        message(FATAL_ERROR "${TABLE}:${line_number}: '${folder}/${name}' is not a usable file name")
    endif()

    set(relative "Factory Presets")
    if(NOT folder STREQUAL "")
        string(APPEND relative "/${folder}")
    endif()
    string(APPEND relative "/${name}${extension}")

    string(TOLOWER "${relative}" key)
    if(key IN_LIST names)
        message(FATAL_ERROR "${TABLE}:${line_number}: '${relative}' appears twice")
    endif()
    list(APPEND names "${key}")

    set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMS>\n")
    foreach(index RANGE 0 19)
        list(GET ids ${index} id)
        math(EXPR column "${index} + 2")
        list(GET fields ${column} value)

        if(NOT value MATCHES "^-?[0-9]+(\\.[0-9]+)?$")
            message(FATAL_ERROR "${TABLE}:${line_number}: ${id} is '${value}', not a number")
        endif()
        if(NOT value MATCHES "\\.")
            string(APPEND value ".0")
        endif()

        string(APPEND xml "  <PARAM id=\"${id}\" value=\"${value}\"/>\n")
    endforeach()
    string(APPEND xml "</PARAMS>\n")

    list(APPEND files "${relative}")
    set(content_${count} "${xml}")
    math(EXPR count "${count} + 1")
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "${TABLE}: no presets")
endif()

# Run with the staging folder as the working folder (ARCHIVE_CREATE stores paths relative to it). Its presets
# folder is made anew so a renamed preset leaves no stale copy behind.
file(REMOVE_RECURSE "Factory Presets")
file(MAKE_DIRECTORY "Factory Presets")

math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last})
    list(GET files ${index} relative)
    file(WRITE "${relative}" "${content_${index}}")
endforeach()

# Written beside the archive and renamed, so an interrupted build never leaves a half archive behind.
file(REMOVE "${ARCHIVE}.partial")
file(ARCHIVE_CREATE OUTPUT "${ARCHIVE}.partial" PATHS "Factory Presets" FORMAT zip MTIME "2024-01-01 00:00:00")
file(RENAME "${ARCHIVE}.partial" "${ARCHIVE}")
