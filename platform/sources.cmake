# Small seams to the operating system, each an interface with one real implementation, and the checks every byte
# from outside passes before it becomes text.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OutsideText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Utf8.cpp
    ${CMAKE_CURRENT_LIST_DIR}/XdgOpener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11WindowFrames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11WindowKeyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11QueuedEvents.cpp)

# Window frames and the keyboard focus are read from the X server directly; events the toolkit left in Xlib's queue
# are handed to it.
find_package(X11 REQUIRED)
target_link_libraries(HushSwayMachine PRIVATE X11::X11)
