# Tests of the maker's shared controls.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ThreadSafeControlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SliderLabelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LooksTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkLogoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PluginLogoTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MouseReactiveUiNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedFontsTest.cpp)
