/*
 * Shows one NotificationElement per visible notification as a stack of rows. As the manager's
 * listener, notificationsChanged deletes every row and builds new ones, giving each its filter
 * entry and the shared picture cache. It then prunes the cache and lays the rows out again.
 * resized stacks rows of equal height with gaps, sized from the first row's height-to-width ratio.
 */
#include "NotificationsHolder.h"

#include "notifications/NotificationsComponent.h"

#include <unordered_map>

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
        manager->addListener (this);
    }

    NotificationsHolder::~NotificationsHolder()
    {
        manager->removeListener (this);
        elements.clear (true);
    }

    float NotificationsHolder::getRowHeightToWidth() const
    {
        // With no rows the plain ratio is used; otherwise the first row's getHeightToWidth
        // decides, given the plain ratio.
        return elements.isEmpty() ? rowHeightToWidthWithoutArt
                                  : elements.getFirst()->getHeightToWidth (rowHeightToWidthWithoutArt);
    }

    void NotificationsHolder::notificationsChanged (juce::Array<Notification> visible)
    {
        elements.clear (true);

        // The flags are read once for all rows; the first entry of an id is the one that counts.
        std::unordered_map<juce::String, LocalFilter::Entry> flags;
        for (auto& entry : manager->filter.readEntries())
            flags.emplace (entry.id, entry);

        for (const auto& n : visible)
        {
            const auto found = flags.find (n.get (notificationKeys[0]));
            // Notifications without a flag entry get a default Entry.
            const LocalFilter::Entry notFound;
            addAndMakeVisible (elements.add (new NotificationElement (n, *manager, pluginLogo, pictures,
                                                                       found != flags.end() ? &found->second : &notFound)));
        }

        // Pictures of notifications that are no longer visible are dropped.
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
        const float rowHeight = getRowHeightToWidth() * (float) width;
        // Example: width 400 gives rowHeight 92 and gap 9. At height 300, rows start at 9, 110 and
        // 211, and the third is cut to 89 px; rows past the bottom get zero height.
        const int gap = (int) (0.1f * rowHeight);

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
