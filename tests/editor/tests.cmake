# Tests of the editor framework: the generic parameter panel, the editor base, the window handler and the
# window-size panel.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GenEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkAudioProcessorEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginWindowHandlerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSizeManagerTest.cpp)
