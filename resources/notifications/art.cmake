# The notification panel's and rows' art (made by resources/art/notification_art.py): a store of its own,
# namespace NotificationArtData, header "NotificationArtData.h". Include after resources.cmake.

set(HUSH_NOTIFICATION_ART_FILES)
foreach(f
        Notifications_LeftCap.svg Notifications_RightCap.svg Notifications_Divider.svg
        Notifications_Close_Normal.svg Notifications_Close_Over.svg Notifications_Close_Down.svg
        Notifications_Manual_Normal.svg Notifications_Manual_Over.svg Notifications_Manual_Down.svg
        Notifications_ClearAll_Normal.svg Notifications_ClearAll_Over.svg Notifications_ClearAll_Down.svg
        Notifications_Dismiss_Normal.svg Notifications_Dismiss_Over.svg Notifications_Dismiss_Down.svg
        Notifications_UpToDate.svg Notifications_Badge.svg
        Notifications_Row.svg Notifications_Row_Hover.svg Notifications_UnreadDot.svg
        Notifications_DefaultPicture.png)
    list(APPEND HUSH_NOTIFICATION_ART_FILES "${CMAKE_CURRENT_LIST_DIR}/${f}")
endforeach()

_hush_add_store(hush_notification_art NotificationArtData NotificationArtData.h ${HUSH_NOTIFICATION_ART_FILES})
target_link_libraries(hush_resources INTERFACE hush_notification_art)
