# Oscilloscope benchmark (Google Benchmark): the capture store's memory per instance and the message-thread cost
# of one screen refresh of the display at twice its base size. Built only when the library is installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(scope_bench ${CMAKE_CURRENT_LIST_DIR}/scope_bench.cpp)
    target_link_libraries(scope_bench PRIVATE hush_core benchmark::benchmark)
    target_compile_definitions(scope_bench PRIVATE
        HUSH_SCOPE_ART_DIR="${CMAKE_CURRENT_LIST_DIR}/../resources/png")
endif()
