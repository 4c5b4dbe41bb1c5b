# The embedded resources, linked into the plug-in's shared code. The factory presets archive is built by the
# preset manager's fragment; including it here first (it guards itself) lets the product store embed it.
include(${CMAKE_CURRENT_LIST_DIR}/../presets/factory/factory.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notifications/art.cmake)

target_link_libraries(HushSwayMachine PUBLIC hush_resources)

# The one way the code loads the stores' pictures and fonts.
target_sources(HushSwayMachine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/EmbeddedArt.cpp)
