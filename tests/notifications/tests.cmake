# Tests of the notification client's request, cache files, cache worker and manager.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConfigTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceAnswerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpHelperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalSyncTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VisibleListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationRowsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationPictureTest.cpp)

# The tests start the service stand-in on 127.0.0.1.
target_compile_definitions(hush_tests PRIVATE
    HUSH_NOTIFICATION_SERVICE_SCRIPT="${CMAKE_SOURCE_DIR}/tools/notification-service.py")

# The notification views over the product logo: client and bubble.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClientTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BubbleTest.cpp)
