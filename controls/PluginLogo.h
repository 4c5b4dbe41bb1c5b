#pragma once

#include "notifications/model/Config.h"
#include "platform/SystemOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ZelkAudio::PluginNotifications
{
    class Client;
}

/** The product's logo in the editor, drawn from three drawings (normal, hover, pressed), and the owner of the
    notification client when the build names a notification service. A click runs onClick when set, else opens or
    closes the notification panel when there is a client, else writes the embedded manual into the user's data
    folder and opens it. The main panel shows it; the notification panel's manual button calls openManual. */
class PluginLogo : public juce::Component
{
public:
    PluginLogo (std::unique_ptr<juce::Drawable> normal,
                std::unique_ptr<juce::Drawable> hover,
                std::unique_ptr<juce::Drawable> pressed);
    ~PluginLogo() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Writes the manual to <user application data>/companyName/productName/Manual.pdf, replacing any earlier copy
        in one step, and hands it to the desktop. Does nothing without manual data; a file that cannot be written
        is neither replaced nor opened. A failure is returned and written to the log with the file it concerns. */
    juce::Result openManual();

    /** Hands a web link to the desktop through the same opener as the manual. False when it was not handed over. */
    bool openLink (const juce::URL& link);

    /** Where openManual writes the manual; an empty File when the home folder is not usable. */
    juce::File getManualFile() const;

    /** The configuration of the notification client. The logo makes a new client from it when it is valid
        (Config::isValid) and adds it as a hidden child (the client moves itself into the editor); an invalid one
        leaves the logo without client, and a click then opens the manual. A client made before is deleted. */
    void setNotificationConfig (const ZelkAudio::PluginNotifications::Config& config);
    /** The notification client, or null. */
    ZelkAudio::PluginNotifications::Client* getNotificationClient() const noexcept { return client.get(); }
    /** The configuration last given, if any. */
    const std::optional<ZelkAudio::PluginNotifications::Config>& getNotificationConfig() const noexcept
    {
        return notificationConfig;
    }

    /** Replaces the way documents reach the desktop (tests pass a fake). */
    void setSystemOpener (std::unique_ptr<ZelkAudio::SystemOpener> opener);

    /** Replaces the default click action when set. */
    std::function<void()> onClick;
    /** Tells the user, with a title and a message naming the file or link, that the manual or a link could not be
        opened, also when the desktop gives up on it after it was handed over. Set by the owner; failures are
        written to the log either way. */
    std::function<void (const juce::String& title, const juce::String& message)> onFailure;
    /** The embedded manual; set by the owner after construction. */
    const void* manualData = nullptr;
    int manualDataSize = 0;
    /** First and second folder of the manual's path. */
    juce::String companyName, productName;

    /** True from a mouse-down to the next mouse-up. */
    std::atomic<bool> pressed { false };
    /** True while the pointer is over the logo. */
    std::atomic<bool> hovered { false };

private:
    juce::Result writeAndOpenManual();
    void watchOpener();
    void tellFailure (const juce::String& title, const juce::String& message);

    std::unique_ptr<juce::Drawable> drawables[3];
    juce::Rectangle<float> drawArea;
    std::unique_ptr<ZelkAudio::SystemOpener> systemOpener;
    std::optional<ZelkAudio::PluginNotifications::Config> notificationConfig;
    std::unique_ptr<ZelkAudio::PluginNotifications::Client> client;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginLogo)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLogo)
};
