# Tests of the notification model (notifications/model/): the request, the cache files and their records, the
# service's answer, the cache worker and the manager.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConfigTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheRecordsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderLockTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceAnswerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpHelperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UriReferenceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalSyncTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationManagerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VisibleListTest.cpp)

# The tests start the service stand-in on 127.0.0.1.
target_compile_definitions(hush_tests PRIVATE
    HUSH_NOTIFICATION_SERVICE_SCRIPT="${CMAKE_SOURCE_DIR}/tools/notification-service.py")

# Tests of the views (notifications/views/): the panel, its rows, the client and the bubble over the product
# logo. The rows' and pictures' tests also check the model's dates, links and picture decoding that the rows show,
# so the tests stay in one folder.
target_sources(hush_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/NotificationPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationRowsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationPictureTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClientTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BubbleTest.cpp)
