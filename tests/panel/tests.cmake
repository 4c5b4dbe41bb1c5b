# Tests of the product editor and its main panel.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesignCanvasTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelWiringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProductEditorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProductEditorKeyboardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationsEndToEndTest.cpp)

# Tests of the main panel's own controls and looks.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PanelArtworkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KnobLooksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToneControlSectionTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComboBoxButtonListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComboBoxRadioGroupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WarbleFlutterNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTeardownTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewSnapshotsTest.cpp)
