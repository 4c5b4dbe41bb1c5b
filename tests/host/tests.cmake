# The headless host that tests and tools drive the processor with.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PluginHostTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostWithoutDisplayTest.cpp)

# Instances taken through a host's calls without an editor, in a process of their own, so that a test can watch
# which display connections they make.
add_executable(hush-host-lifecycle ${CMAKE_CURRENT_LIST_DIR}/HostLifecycleProgram.cpp)
target_include_directories(hush-host-lifecycle PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(hush-host-lifecycle PRIVATE hush_host)
target_compile_definitions(hush_tests PRIVATE HUSH_HOST_LIFECYCLE_PATH="$<TARGET_FILE:hush-host-lifecycle>")
add_dependencies(hush_tests hush-host-lifecycle)
