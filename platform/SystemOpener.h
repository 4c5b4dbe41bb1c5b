#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ZelkAudio
{
    /** Hands documents, links and folders to the desktop: the user's default application opens them. Behind an
        interface so the editor can be tested without launching anything; the manual opener and the notification
        and preset panels use it. */
    class SystemOpener
    {
    public:
        virtual ~SystemOpener() = default;

        /** Opens an existing file with its default application. False when it could not be handed over. */
        virtual bool openFile (const juce::File& file) = 0;
        /** Opens a web or mail link in the default browser or mail program. False for any other kind of link. */
        virtual bool openUrl (const juce::URL& url) = 0;
        /** Shows a folder, or the folder that holds a file, in the file manager. */
        virtual bool revealFolder (const juce::File& folderOrFile) = 0;

        /** Called on the message thread with the path or link when something that was handed over could not be
            opened after all (the desktop's launcher gave up on it); the open call had returned true. */
        std::function<void (const juce::String& pathOrLink)> onOpenFailed;

        /** The desktop's own opener. */
        static std::unique_ptr<SystemOpener> createDefault();

    protected:
        SystemOpener() = default;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemOpener)
    };
} // namespace ZelkAudio
