# The processor's state and host parameter tests, beyond those the test CMakeLists lists.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockEdgesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gen/HostParametersTest.cpp)
