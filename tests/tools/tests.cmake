# The command-line tools, hush-render and editor-snapshot, run as programs the way a user runs them.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RenderToolTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ToolNamesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderOutputsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderFormatsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderPathsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderReplacedFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RenderProcessTest.cpp)

target_compile_definitions(hush_tests PRIVATE HUSH_RENDER_PATH="$<TARGET_FILE:hush-render>"
                                              HUSH_RENDER_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
                                              HUSH_EDITOR_SNAPSHOT_PATH="$<TARGET_FILE:editor-snapshot>")
add_dependencies(hush_tests hush-render editor-snapshot)
# The tool's own WAV reader (libsndfile) reads and writes what JUCE's WAV format does not: 64-bit floating point.
target_link_libraries(hush_tests PRIVATE hush_wav_input)
