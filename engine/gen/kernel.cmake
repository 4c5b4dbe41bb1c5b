# The tape-character DSP kernel: plain C++17, no framework code. Included by engine/sources.cmake.
# GenState.cpp is the one translation unit that includes the stages, and compiles them for each instruction set.
add_library(hush_kernel STATIC
    ${CMAKE_CURRENT_LIST_DIR}/GenParameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenParameters.h
    ${CMAKE_CURRENT_LIST_DIR}/GenRuntime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenRuntime.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenAllocation.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenChange.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenCosineTable.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenCounter.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenCycle.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenDelay.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenGuards.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenNoise.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenPhasor.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenRamp.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenSmoother.h
    ${CMAKE_CURRENT_LIST_DIR}/blocks/GenVectors.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenKernelContext.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenClipper.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenTone.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenFlutter.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenModulation.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenSteadySegments.h
    ${CMAKE_CURRENT_LIST_DIR}/stages/GenOutput.h
    ${CMAKE_CURRENT_LIST_DIR}/GenState.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GenState.h)

target_include_directories(hush_kernel PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_features(hush_kernel PUBLIC cxx_std_17)
# Results must not depend on whether the compiler fuses multiply-adds.
target_compile_options(hush_kernel PRIVATE -ffp-contract=off)
# The AVX path passes 4-lane vectors between inline helpers; GCC's note that such arguments are passed
# differently without AVX concerns only calls across compiled interfaces, of which there are none.
target_compile_options(hush_kernel PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)
set_target_properties(hush_kernel PROPERTIES POSITION_INDEPENDENT_CODE ON)
