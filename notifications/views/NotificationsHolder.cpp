/*
 * Keeps one NotificationElement row per visible notification, stacked top to bottom in the panel's
 * viewport. The manager's listener callback drops and rebuilds every row on each change, reads the
 * filter flags once for the whole batch and gives each row the shared picture store, which
 * survives rebuilds. After a rebuild the holder lays its rows out and asks the enclosing panel to
 * lay out again. The first row's art sets the height ratio of all rows.
 */
#include "NotificationsHolder.h"

#include "notifications/views/NotificationsComponent.h"

namespace ZelkAudio::PluginNotifications
{
    namespace
    {
        constexpr float rowHeightToWidthWithoutArt = 0.23f;
    }

    NotificationsHolder::NotificationsHolder (NotificationManager& m, juce::WeakReference<PluginLogo>* logo)
        : manager (&m),
          pluginLogo (logo)
    {
        // Registering here means the holder hears every list change from construction on.
        manager->addListener (this);
    }

    NotificationsHolder::~NotificationsHolder()
    {
        // Unregister before deleting rows so no callback can rebuild rows during teardown.
        manager->removeListener (this);
        elements.clear (true);
    }

    float NotificationsHolder::getRowHeightToWidth() const
    {
        // The first row alone decides, so every row gets the same height.
        return elements.isEmpty() ? rowHeightToWidthWithoutArt
                                  : elements.getFirst()->getHeightToWidth (rowHeightToWidthWithoutArt);
    }

    void NotificationsHolder::notificationsChanged (juce::Array<Notification> visible)
    {
        elements.clear (true);

        // The flags are read once for all rows.
        const auto flags = manager->filter.entriesById();

        for (const auto& n : visible)
        {
            const auto entry = LocalFilter::lookUp (flags, n);
            addAndMakeVisible (elements.add (new NotificationElement (n, *manager, pluginLogo, pictures, &entry)));
        }

        // pictures is shared by every row and outlives the rebuild; keepOnly is handed the new
        // visible list.
        pictures.keepOnly (visible);

        resized();

        // The panel sizes the list for its rows, which lays them out again.
        if (auto* panel = findParentComponentOfClass<NotificationsComponent>())
            panel->resized();
    }

    void NotificationsHolder::resized()
    {
        if (elements.isEmpty())
            return;

        const int width = getWidth();
        // For example, width 400 at 0.23 gives 92-pixel rows and a 9-pixel gap.
        const float rowHeight = getRowHeightToWidth() * (float) width;
        const int gap = (int) (0.1f * rowHeight);

        // Each row and gap is clamped to the height still free, so rows past the bottom get zero
        // height instead of spilling out.
        int free = getHeight();
        int y = juce::jmin (free, gap);
        free -= y;

        for (auto* row : elements)
        {
            const int height = juce::jmin (free, (int) rowHeight);
            row->setBounds (0, y, width, height);
            free -= height;

            const int below = juce::jmin (free, gap);
            free -= below;
            y += height + below;
        }
    }
}
