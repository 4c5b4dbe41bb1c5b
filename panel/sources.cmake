# The main panel's own controls and looks: tone section, knob and bar looks, flutter-type buttons, instability
# selector and name plates.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ProductKnobLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlutterKnobLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeKnobLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToneControlKnobLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HiLoCutLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WarbleFlutterNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComboBoxButtonList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComboBoxRadioGroup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToneControlSection.cpp)

# The product editor and its main panel: construction, wiring and layout on the design canvas.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DesignCanvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HushSwayMachineUI.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HushSwayMachineUILayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HushSwayMachineAudioProcessorEditor.cpp)
