# The notification client: the web request, the two cache files, the cache worker, the manager and the views.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notification.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SafeJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceAnswer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CacheFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FolderLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LocalSync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationFonts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationsComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScrollbarLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpToDateComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationCounter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationsHolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationElement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationDate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationPicture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureDecodersPngJpeg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureDecodersGif.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlacementKeepingAnimator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NotificationBubble.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Client.cpp)

# Notification pictures are decoded with libpng and libjpeg directly (JUCE links them already).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(HushSwayMachine PRIVATE PNG::PNG JPEG::JPEG)
