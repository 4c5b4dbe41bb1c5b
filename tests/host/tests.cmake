# The headless host that tests and tools drive the processor with.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PluginHostTest.cpp)
