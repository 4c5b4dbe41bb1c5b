# The notification client: the web request, the two cache files, the cache worker, the manager and the views.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notification.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceAnswer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalSync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationFonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationsComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlacementKeepingAnimator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationBubble.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Client.cpp)
