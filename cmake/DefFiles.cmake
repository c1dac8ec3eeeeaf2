# Module definition files written from the contract's entry lists, so every name is written once.
#
# znt_def_file(<output> LIBRARY <dll> ENTRIES <list> [OTHERS_AS <symbol> OWN <entry>...]
#              [WITHOUT <entry>...] [EXTRA <symbol>...])
# ENTRIES names one of the lists below. The engine's entries are stdcall and written decorated
# ("zntef01@28": --kill-at exports them undecorated); the updater's are plain names. OTHERS_AS
# exports every entry but the OWN ones as that one symbol of the module, WITHOUT leaves entries
# out and EXTRA adds exports of the module's own.
set(ZNT_ENGINE_ENTRY_LIST ${CMAKE_SOURCE_DIR}/sdk/engine/EngineEntries.h)
set(ZNT_UPDATER_ENTRY_LIST ${CMAKE_SOURCE_DIR}/sdk/updater/UpdaterEntries.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${ZNT_ENGINE_ENTRY_LIST} ${ZNT_UPDATER_ENTRY_LIST})

# The engine's entries as "name@bytes".
function(znt_engine_entries out)
    file(STRINGS ${ZNT_ENGINE_ENTRY_LIST} lines REGEX "^ZNT_ENGINE_ENTRY\\(")
    set(entries)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^ZNT_ENGINE_ENTRY\\(([a-z0-9]+), *([0-9]+)\\).*$" "\\1;\\2" entry "${line}")
        list(GET entry 0 name)
        list(GET entry 1 argc)
        math(EXPR bytes "${argc} * 4")
        list(APPEND entries "${name}@${bytes}")
    endforeach()
    list(LENGTH entries count)
    if(NOT count EQUAL 76)
        message(FATAL_ERROR "expected the engine's 76 entries in ${ZNT_ENGINE_ENTRY_LIST}, found ${count}")
    endif()
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

# The updater's entry names.
function(znt_updater_entries out)
    # Read whole: the list's lines end in backslashes, which a CMake list would take as escapes.
    file(READ ${ZNT_UPDATER_ENTRY_LIST} text)
    string(REGEX MATCHALL "[ \t]ENTRY\\([A-Za-z0-9_]+\\)" calls "${text}")
    set(entries)
    foreach(call IN LISTS calls)
        string(REGEX REPLACE "^[ \t]ENTRY\\(([A-Za-z0-9_]+)\\)$" "\\1" name "${call}")
        list(APPEND entries ${name})
    endforeach()
    list(LENGTH entries count)
    if(NOT count EQUAL 11)
        message(FATAL_ERROR "expected the updater's eleven entries in ${ZNT_UPDATER_ENTRY_LIST}, found ${entries}")
    endif()
    set(${out} ${entries} PARENT_SCOPE)
endfunction()

function(znt_def_file output)
    cmake_parse_arguments(D "" "LIBRARY;ENTRIES;OTHERS_AS" "OWN;WITHOUT;EXTRA" ${ARGN})
    if(D_ENTRIES STREQUAL "engine")
        znt_engine_entries(entries)
    elseif(D_ENTRIES STREQUAL "updater")
        znt_updater_entries(entries)
    else()
        message(FATAL_ERROR "znt_def_file: unknown entry list '${D_ENTRIES}'")
    endif()
    set(text "LIBRARY ${D_LIBRARY}\nEXPORTS\n")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "@.*$" "" name "${entry}")
        if(name IN_LIST D_WITHOUT)
            continue()
        elseif(D_OTHERS_AS AND NOT name IN_LIST D_OWN)
            string(APPEND text "    ${entry} = ${D_OTHERS_AS}\n")
        else()
            string(APPEND text "    ${entry}\n")
        endif()
    endforeach()
    foreach(symbol IN LISTS D_EXTRA)
        string(APPEND text "    ${symbol}\n")
    endforeach()
    file(GENERATE OUTPUT ${output} CONTENT "${text}")
endfunction()
