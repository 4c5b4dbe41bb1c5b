# Tests of the editor framework: the generic parameter panel, the editor base, the window handler and the
# window-size panel.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GenEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkAudioProcessorEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginWindowHandlerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSizeManagerTest.cpp)

# The editor in a window of its own under a window manager that the test starts on a display of its own.
add_executable(hush-window-trial ${CMAKE_CURRENT_LIST_DIR}/WindowTrialProgram.cpp)
target_include_directories(hush-window-trial PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(hush-window-trial PRIVATE hush_core)
target_sources(hush_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WindowUnderWindowManagerTest.cpp)
target_compile_definitions(hush_tests PRIVATE HUSH_WINDOW_TRIAL_PATH="$<TARGET_FILE:hush-window-trial>")
add_dependencies(hush_tests hush-window-trial)
