# The processor: buses, answers to the host, transport, processing, state, and the bridge to the kernel.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BusLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorAnswersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransportTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProcessingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlockEdgesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/GenWrapperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/ParameterNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/ValueTextsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/HostParametersTest.cpp)

# The LV2 bundle's description, read as the build leaves it. Sanitizer builds make no bundle.
if(TARGET HushSwayMachine_LV2 AND NOT HUSH_SANITIZE)
    get_target_property(hush_lv2_bundle HushSwayMachine_LV2 LIBRARY_OUTPUT_DIRECTORY)
    target_sources(hush_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Lv2DescriptionTest.cpp)
    target_compile_definitions(hush_tests PRIVATE HUSH_LV2_BUNDLE="${hush_lv2_bundle}")
    add_dependencies(hush_tests HushSwayMachine_LV2)
endif()

# The DSP kernel's own tests: a binary of their own that needs nothing but the kernel.
include(${CMAKE_CURRENT_LIST_DIR}/gen/kernel_tests.cmake)
