# The preset manager: store, files, bar and browser; the factory presets are generated from their table.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PresetBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBarButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBarIcons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetBrowser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFileDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetFolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetsBgOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkPresets.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/factory/factory.cmake)
