#include "XdgOpener.h"

namespace ZelkAudio
{
    std::unique_ptr<SystemOpener> SystemOpener::createDefault()
    {
        return std::make_unique<XdgOpener>();
    }

    XdgOpener::XdgOpener (juce::String launcherToUse)
        : launcher (std::move (launcherToUse))
    {
    }

    XdgOpener::~XdgOpener()
    {
        forgetFinishedLaunches();
    }

    bool XdgOpener::openFile (const juce::File& file)
    {
        // A full path always starts with "/", so the launcher can never read it as an option.
        if (! file.existsAsFile())
            return false;

        return launch (file.getFullPathName());
    }

    bool XdgOpener::isOpenableLink (const juce::String& link)
    {
        // Links may come from a web service; anything that could start a local program or read local files stays
        // closed.
        const auto scheme = link.upToFirstOccurrenceOf (":", false, false).toLowerCase();

        if (! link.containsChar (':'))
            return false;

        if (scheme == "http" || scheme == "https")
            return link.substring (scheme.length()).startsWith ("://") && link.length() > scheme.length() + 3;

        return scheme == "mailto" && link.length() > 7;
    }

    bool XdgOpener::openUrl (const juce::URL& url)
    {
        const auto link = url.toString (true);

        if (! isOpenableLink (link))
            return false;

        return launch (link);
    }

    bool XdgOpener::revealFolder (const juce::File& folderOrFile)
    {
        const auto folder = folderOrFile.isDirectory() ? folderOrFile : folderOrFile.getParentDirectory();

        if (! folder.isDirectory())
            return false;

        return launch (folder.getFullPathName());
    }

    bool XdgOpener::launch (const juce::String& argument)
    {
        forgetFinishedLaunches();

        auto process = std::make_unique<juce::ChildProcess>();

        // No stream is wanted: the launcher's output goes to /dev/null.
        if (! process->start (juce::StringArray { launcher, argument }, 0))
            return false;

        launches.add (process.release());
        return true;
    }

    void XdgOpener::forgetFinishedLaunches()
    {
        for (int i = launches.size(); --i >= 0;)
            if (! launches.getUnchecked (i)->isRunning())
                launches.remove (i);
    }
} // namespace ZelkAudio
