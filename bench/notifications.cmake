# Notification decoding benchmark (Google Benchmark): reading the largest answers and cache files the client takes,
# against a floor (JUCE's JSON parser on a plain string of the same size). Built only when the library is installed.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(notifications_bench ${CMAKE_CURRENT_LIST_DIR}/notifications_bench.cpp)
    target_link_libraries(notifications_bench PRIVATE hush_core benchmark::benchmark)
endif()
