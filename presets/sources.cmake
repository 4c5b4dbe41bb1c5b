# The preset manager: store, files, bar and browser; the factory presets are generated from their table.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FactoryInstaller.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBarButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBarIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFileDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetXmlReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetsBgOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkPresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZipArchiveReader.cpp)

# Preset files are parsed by expat, and the factory archive is unpacked with zlib directly, each name checked
# as bytes before anything turns it into text.
find_package(EXPAT REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(HushSwayMachine PRIVATE EXPAT::EXPAT ZLIB::ZLIB)

include(${CMAKE_CURRENT_LIST_DIR}/factory/factory.cmake)
