# The notification client, in two folders. model/ needs no GUI: the web request, the two cache files and their
# records, the cache worker and filter, the manager, the pictures and their decoders, dates and links.
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/model/Config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/HttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/HttpTransfer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/UriReference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/Notification.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/SafeJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/ServiceAnswer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/CacheFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/FolderLock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/LocalFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/LocalSync.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/NotificationManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/NotificationLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/NotificationDate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/NotificationPictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/PictureDecodersPngJpeg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model/PictureDecodersGif.cpp)

# views/ holds the components over the product logo: the bubble, the panel and its rows, and the client that
# places them in the editor (a view itself: it owns and lays out the bubble and the panel).
target_sources(HushSwayMachine PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationArt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationsComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationButtons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/ScrollbarLAF.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/UpToDateComponent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationCounter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationsHolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationElement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/PlacementKeepingAnimator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/NotificationBubble.cpp
    ${CMAKE_CURRENT_LIST_DIR}/views/Client.cpp)

# Notification pictures are decoded with libpng and libjpeg directly (JUCE links them already).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(HushSwayMachine PRIVATE PNG::PNG JPEG::JPEG)
