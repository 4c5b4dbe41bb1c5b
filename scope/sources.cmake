# The oscilloscope: capture on the audio thread, trace building and display.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeProcessor.cpp)
