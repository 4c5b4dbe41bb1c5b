# The processor: the plug-in's entry, its state and the bridge to the DSP kernel.
# The kernel is a library of its own (plain C++, no JUCE), which its own tests and the kernel benchmark link
# without the plug-in; it is defined here, before the processor links it.
include(${CMAKE_CURRENT_LIST_DIR}/gen/kernel.cmake)

target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PluginEntry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZelkAudioProcessorState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HushSwayMachineAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/GenWrapper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/GenParameterNames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bridge/GenValueTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateStream.cpp)

target_link_libraries(HushSwayMachine PUBLIC hush_kernel)

# The LV2 description as hosts should read it.
include(${CMAKE_CURRENT_LIST_DIR}/lv2/lv2.cmake)
