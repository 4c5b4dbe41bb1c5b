# The DSP kernel's unit tests, a binary with no JUCE. Included by tests/engine/tests.cmake, with GTest found.
add_executable(kernel_tests
    ${CMAKE_CURRENT_LIST_DIR}/GenRuntimeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenParameterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenKernelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenRealtimeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenFormulaPinsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenOutputPinsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KernelTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/../../support/AllocationCounter.cpp)
target_include_directories(kernel_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(kernel_tests PRIVATE hush_kernel GTest::gtest_main)
target_compile_options(kernel_tests PRIVATE -ffp-contract=off)
find_package(Threads REQUIRED)
target_link_libraries(kernel_tests PRIVATE Threads::Threads)
include(GoogleTest)
gtest_discover_tests(kernel_tests DISCOVERY_TIMEOUT 60)
