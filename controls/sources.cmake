# The maker's shared controls: thread-safe sliders and buttons, value labels, looks, logos and name overlays.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ThreadSafeSlider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThreadSafeButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoteValueTranslator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DrawableButtonLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RoundedRotaryArcLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HorizontalSliderLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkLogo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginLogo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MouseReactiveUiNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedFonts.cpp)
