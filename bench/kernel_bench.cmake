# Kernel benchmark (Google Benchmark, Debian's libbenchmark-dev). Built only when the library is installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(kernel_bench ${CMAKE_CURRENT_LIST_DIR}/kernel_bench.cpp)
    target_link_libraries(kernel_bench PRIVATE hush_kernel benchmark::benchmark)
    target_include_directories(kernel_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_options(kernel_bench PRIVATE -ffp-contract=off)
endif()
