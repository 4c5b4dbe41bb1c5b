#pragma once

#include "platform/SystemOpener.h"

#include <vector>

namespace hush::test
{
    /** Records what would have been handed to the desktop; answers with `succeeds`. */
    class FakeSystemOpener : public ZelkAudio::SystemOpener
    {
    public:
        bool openFile (const juce::File& file) override
        {
            openedFiles.push_back (file);
            return succeeds;
        }

        bool openUrl (const juce::URL& url) override
        {
            openedUrls.push_back (url.toString (true));
            return succeeds;
        }

        bool revealFolder (const juce::File& folderOrFile) override
        {
            revealedFolders.push_back (folderOrFile);
            return succeeds;
        }

        bool succeeds = true;
        std::vector<juce::File> openedFiles;
        std::vector<juce::String> openedUrls;
        std::vector<juce::File> revealedFolders;
    };
} // namespace hush::test
