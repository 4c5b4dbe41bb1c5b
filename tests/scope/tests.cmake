# The oscilloscope's tests: capture, trace building, display, re-preparation and the built-in self-tests.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScopeCaptureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeTraceTimingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeDrawingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeDisplayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeOnScreenTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeRepreparationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeSelfTestsTest.cpp)

# The on-screen test dresses the display in the product's own artwork.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ScopeOnScreenTest.cpp PROPERTIES
    COMPILE_DEFINITIONS "HUSH_SCOPE_ART_DIR=\"${CMAKE_CURRENT_LIST_DIR}/../../resources/png\"")
