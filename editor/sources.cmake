# The editor framework: the generic parameter panel, the editor base, the window handler and the window-size panel.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GenEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkAudioProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorKeyboardFocus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyboardRound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginWindowHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecentWindowSizes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostWindowFit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScreenFitConstrainer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSettingsFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSizeManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSizeLooks.cpp)
