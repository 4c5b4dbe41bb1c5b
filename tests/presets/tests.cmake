# Tests of the preset manager: factory installation, preset files, the preset list and change tracking, the bar and
# its browser.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FactoryInstallerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FactoryPresetsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBrowserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetNamesTest.cpp)

# The tests install the archive this build generates.
add_dependencies(hush_tests hush_factory_presets)
target_compile_definitions(hush_tests PRIVATE HUSH_FACTORY_PRESETS_ZIP_PATH="${HUSH_FACTORY_PRESETS_ZIP}")

# The generator refuses preset names that would break it or the archive.
add_test(NAME FactoryPresetTable.RefusesNamesThatBreakTheArchive
         COMMAND "${CMAKE_COMMAND}" "-DGENERATOR=${PROJECT_SOURCE_DIR}/presets/factory/GenerateFactoryPresets.cmake"
                 "-DTABLE=${PROJECT_SOURCE_DIR}/presets/factory/FactoryPresets.csv"
                 "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/factory-table-names-test" -P "${CMAKE_CURRENT_LIST_DIR}/FactoryTableNamesTest.cmake")
