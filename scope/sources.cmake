# The oscilloscope: capture on the audio thread, trace building and display.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CallCounter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChannelInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameComposer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeDisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OscilloscopeTestRunner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScopeChannel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotRing.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TraceBuilding.cpp)
