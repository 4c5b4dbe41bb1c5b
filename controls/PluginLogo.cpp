#include "PluginLogo.h"

#include "notifications/views/Client.h"
#include "platform/OutsideText.h"

namespace
{
    enum DrawableIndex
    {
        normalDrawable = 0,
        hoverDrawable = 1,
        pressedDrawable = 2
    };

    juce::Result writeWholeFile (const juce::File& file, const void* data, size_t size)
    {
        juce::FileOutputStream stream (file, 16384);

        if (stream.failedToOpen())
            return juce::Result::fail ("Could not write " + file.getFullPathName() + ": "
                                       + stream.getStatus().getErrorMessage());

        // A stream opened on an existing file appends; start from nothing.
        stream.setPosition (0);
        stream.truncate();

        const bool written = stream.write (data, size);
        stream.flush();

        if (! written || stream.getStatus().failed())
            return juce::Result::fail ("Could not write " + file.getFullPathName() + ": "
                                       + stream.getStatus().getErrorMessage());

        return juce::Result::ok();
    }
}

PluginLogo::PluginLogo (std::unique_ptr<juce::Drawable> normal,
                        std::unique_ptr<juce::Drawable> hover,
                        std::unique_ptr<juce::Drawable> pressedLook)
    : systemOpener (ZelkAudio::SystemOpener::createDefault())
{
    drawables[normalDrawable] = std::move (normal);
    drawables[hoverDrawable] = std::move (hover);
    drawables[pressedDrawable] = std::move (pressedLook);
    watchOpener();
}

PluginLogo::~PluginLogo()
{
    // The client and its panel hold weak references to the logo: they read as empty before the client goes.
    masterReference.clear();
    client.reset();
}

void PluginLogo::setNotificationConfig (const ZelkAudio::PluginNotifications::Config& config)
{
    client.reset();

    // Built anew rather than assigned: JUCE's MemoryBlock assignment (inside URL) copies an empty block from null.
    notificationConfig.reset();
    notificationConfig.emplace (config);

    // No service address in this build, for one, leaves the logo opening the manual.
    if (! config.isValid())
        return;

    client = std::make_unique<ZelkAudio::PluginNotifications::Client> (config);
    addChildComponent (*client);
}

void PluginLogo::setSystemOpener (std::unique_ptr<ZelkAudio::SystemOpener> opener)
{
    systemOpener = std::move (opener);
    watchOpener();
}

void PluginLogo::watchOpener()
{
    if (systemOpener == nullptr)
        return;

    // The opener is the logo's own, so it never calls back into a logo that is gone.
    systemOpener->onOpenFailed = [this] (const juce::String& pathOrLink)
    {
        const bool manual = pathOrLink == getManualFile().getFullPathName();
        tellFailure (manual ? "Manual Not Opened" : "Link Not Opened",
                     (manual ? "The desktop could not open the manual. It is at:\n"
                             : "The desktop could not open the link:\n") + pathOrLink);
    };
}

void PluginLogo::tellFailure (const juce::String& title, const juce::String& message)
{
    juce::Logger::writeToLog (title + ": " + message);

    if (onFailure)
        onFailure (title, message);
}

void PluginLogo::mouseEnter (const juce::MouseEvent&)
{
    hovered.store (true);
    repaint();
}

void PluginLogo::mouseExit (const juce::MouseEvent&)
{
    hovered.store (false);
    repaint();
}

void PluginLogo::mouseDown (const juce::MouseEvent&)
{
    pressed.store (true);
    repaint();
}

void PluginLogo::mouseUp (const juce::MouseEvent& e)
{
    pressed.store (false);

    const auto position = e.getPosition();
    const bool inside = position.x >= 0 && position.y >= 0 && position.x < getWidth() && position.y < getHeight();

    // The click handler may remove this logo with its panel.
    const SafePointer<PluginLogo> alive (this);

    if (inside)
    {
        if (onClick)
            onClick();
        else if (client != nullptr)
            client->togglePanel();
        else
            openManual();
    }

    if (alive != nullptr)
        repaint();
}

void PluginLogo::paint (juce::Graphics& g)
{
    const int index = pressed.load() ? pressedDrawable : hovered.load() ? hoverDrawable : normalDrawable;

    if (auto* drawable = drawables[index].get())
        drawable->drawWithin (g, drawArea, juce::RectanglePlacement::centred, 1.0f);
}

void PluginLogo::resized()
{
    drawArea = getLocalBounds().toFloat();
}

bool PluginLogo::openLink (const juce::URL& link)
{
    return systemOpener != nullptr && systemOpener->openUrl (link);
}

juce::File PluginLogo::getManualFile() const
{
    const auto settings = ZelkAudio::OutsideText::userApplicationDataFolder();

    if (! settings.has_value())
        return {};

    return settings->getChildFile (companyName)
        .getChildFile (productName)
        .getChildFile ("Manual.pdf");
}

juce::Result PluginLogo::openManual()
{
    const auto result = writeAndOpenManual();

    // Both callers are clicks: without a desktop opener (a bare window manager, a container) the user would
    // otherwise see nothing happen and find nothing to explain it.
    if (result.failed())
        tellFailure ("Manual Not Opened", result.getErrorMessage());

    return result;
}

juce::Result PluginLogo::writeAndOpenManual()
{
    if (manualData == nullptr || manualDataSize <= 0)
        return juce::Result::ok();

    const auto target = getManualFile();

    if (target == juce::File())
        return juce::Result::fail ("There is no home folder to put the manual in");

    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("Could not create " + target.getParentDirectory().getFullPathName() + ": "
                                   + folder.getErrorMessage());

    // Written beside the target and moved over it only once complete, so an old copy is never appended to and a
    // failed write leaves the previous manual as it was.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    if (const auto written = writeWholeFile (temporary.getFile(), manualData, (size_t) manualDataSize); written.failed())
        return written;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Could not replace " + target.getFullPathName());

    if (systemOpener == nullptr || ! systemOpener->openFile (target))
        return juce::Result::fail ("Could not hand " + target.getFullPathName() + " to the desktop to open");

    return juce::Result::ok();
}
