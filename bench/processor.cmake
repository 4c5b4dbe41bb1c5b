# Whole-plug-in benchmark (Google Benchmark): processBlock through the headless host next to the bare kernel and
# the floor, and the memory an instance holds. Built only when the library is installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(processor_bench ${CMAKE_CURRENT_LIST_DIR}/processor_bench.cpp)
    target_link_libraries(processor_bench PRIVATE hush_host hush_kernel benchmark::benchmark)
    target_include_directories(processor_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_options(processor_bench PRIVATE -ffp-contract=off)
endif()
