# Tests of the editor framework: the generic parameter panel, the editor base, the window handler and the
# window-size panel.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/GenEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkAudioProcessorEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorInAHostsWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorKeyboardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KeyboardRoundTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginWindowHandlerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacementNativeFrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowWholePaintTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QueuedDisplayEventsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecentWindowSizesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowSizeManagerTest.cpp)

# The editor in a window of its own under a window manager that the test starts on a display of its own.
add_executable(hush-window-trial ${CMAKE_CURRENT_LIST_DIR}/WindowTrialProgram.cpp)
target_include_directories(hush-window-trial PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(hush-window-trial PRIVATE hush_core)
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WindowUnderWindowManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneWindowUnderWindowManagerTest.cpp)
# The test asks the display server itself whether the window manager has begun to take windows over; the keyboard
# tests type through the server's test extension.
target_link_libraries(hush_tests PRIVATE X11::X11 X11::Xtst)
# The same in JUCE's own Standalone window, given sizes by other clients.
add_executable(hush-standalone-window-trial ${CMAKE_CURRENT_LIST_DIR}/StandaloneWindowTrialProgram.cpp)
target_include_directories(hush-standalone-window-trial PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(hush-standalone-window-trial PRIVATE hush_core)
target_compile_definitions(hush_tests PRIVATE
    HUSH_WINDOW_TRIAL_PATH="$<TARGET_FILE:hush-window-trial>"
    HUSH_STANDALONE_WINDOW_TRIAL_PATH="$<TARGET_FILE:hush-standalone-window-trial>")
add_dependencies(hush_tests hush-window-trial hush-standalone-window-trial)

# The built VST3 in a host window, hosted in-process by JUCE's own plug-in hosting: a program of its own, since
# hosting is compiled only here and the plug-in's shared code has none of it. Sanitizer builds make no bundle.
# JUCE 7.0.5's LV2 hosting is left out: its editor's X11 embedding posts calls holding a plain pointer to itself and
# crashes the host now and then when the editor closes, whatever the plug-in does.
if(TARGET HushSwayMachine_VST3 AND NOT HUSH_SANITIZE)
    add_executable(hush_hosted_editor_tests
        ${CMAKE_CURRENT_LIST_DIR}/../support/TestMain.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HostedEditorThreadTest.cpp
        # What host/TemporaryHome.h checks TMPDIR with.
        ${CMAKE_CURRENT_LIST_DIR}/../../platform/OutsideText.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../../platform/Utf8.cpp)
    target_include_directories(hush_hosted_editor_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR}/../..)
    get_target_property(hush_vst3_bundle HushSwayMachine_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    target_compile_definitions(hush_hosted_editor_tests PRIVATE
        JUCE_PLUGINHOST_VST3=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        HUSH_VST3_BUNDLE="${hush_vst3_bundle}")
    # Debian's JUCE decodes images with the system's libraries.
    find_package(ZLIB REQUIRED)
    target_link_libraries(hush_hosted_editor_tests PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags
        PNG::PNG JPEG::JPEG ZLIB::ZLIB
        GTest::gtest)
    add_dependencies(hush_hosted_editor_tests HushSwayMachine_VST3)
    gtest_discover_tests(hush_hosted_editor_tests
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT ${HUSH_TEST_TIMEOUT})
endif()

# The built LV2 editor in jalv, an LV2 host from Debian, under a window manager on a display of its own: the trial
# script of tools/host-trials, once through its cases. It skips (77) when the host or the window tools are missing.
if(TARGET HushSwayMachine_LV2 AND NOT HUSH_SANITIZE)
    get_target_property(hush_lv2_bundle HushSwayMachine_LV2 LIBRARY_OUTPUT_DIRECTORY)
    add_test(NAME HostTrials.Lv2EditorInJalv
             COMMAND bash "${CMAKE_SOURCE_DIR}/tools/host-trials/jalv-lv2-editor.sh" "${hush_lv2_bundle}")
    set_tests_properties(HostTrials.Lv2EditorInJalv PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 ENVIRONMENT RUNS=1)
    # The keyboard in the same host: Tab right after opening, the host's Ctrl+Q, keys the host hands back.
    add_test(NAME HostTrials.Lv2KeyboardInJalv
             COMMAND bash "${CMAKE_SOURCE_DIR}/tools/host-trials/jalv-lv2-keyboard.sh" "${hush_lv2_bundle}")
    set_tests_properties(HostTrials.Lv2KeyboardInJalv PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
