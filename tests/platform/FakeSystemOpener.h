#pragma once

#include "platform/SystemOpener.h"

#include <functional>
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

            if (succeeds && afterOpening)
                afterOpening (file.getFullPathName());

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
        /** Runs with the path after a file was handed over, e.g. to stand for a launcher that gives up later. */
        std::function<void (const juce::String&)> afterOpening;
        std::vector<juce::File> openedFiles;
        std::vector<juce::String> openedUrls;
        std::vector<juce::File> revealedFolders;
    };
} // namespace hush::test
