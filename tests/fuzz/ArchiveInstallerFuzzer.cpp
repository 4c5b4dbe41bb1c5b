// libFuzzer target: every input is handed to the factory installer as its archive, installing into a temporary
// folder, once into an empty presets folder and once more over what the first run left (the repair path).
// Besides crashes, hangs and memory errors, it stops when anything is written beside the presets folder, when a
// link or a temporary file is left behind, or when more bytes were written than the installer's bound.

#include "presets/FactoryInstaller.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace
{
    namespace fs = std::filesystem;

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "archive installer fuzzer: %s\n", what);
        std::abort();
    }

    const juce::File& root()
    {
        // Never removed, as libFuzzer may exit from any thread; it lives in the system's temporary folder.
        static const auto* folder = new juce::File (juce::File::createTempFile ("hush-archive-fuzz"));
        return *folder;
    }

    // The installer writes each file first as "." + its name + ".installing-" + up to 16 hex digits, beside it.
    bool isInstallerTemporaryName (const std::string& name)
    {
        const std::string mark = ".installing-";
        const auto at = name.rfind (mark);
        const auto digits = at == std::string::npos ? std::string() : name.substr (at + mark.size());

        return name.size() > 1 && name.front() == '.' && at > 1 && ! digits.empty() && digits.size() <= 16
               && digits.find_first_not_of ("0123456789abcdef") == std::string::npos;
    }

    // The last part of every entry name: an archive may itself name a file like one of the installer's
    // temporary files, and that is no leftover.
    std::set<std::string> namesInArchive (const std::uint8_t* data, std::size_t size)
    {
        std::set<std::string> names;
        juce::MemoryInputStream archive (data, size, false);
        ZelkPresetMenu::ZipArchiveReader zip;

        if (zip.open (archive).wasOk())
            for (const auto& entry : zip.getEntries())
                names.insert (entry.name.substr (entry.name.find_last_of ("/\\") + 1));

        return names;
    }

    void checkWhatWasWritten (const juce::File& presets, const std::set<std::string>& archiveNames)
    {
        std::error_code error;

        for (const auto& entry : fs::directory_iterator (root().getFullPathName().toStdString(), error))
            if (entry.path().filename() != "Presets")
                fail ("something was written beside the presets folder");

        std::uintmax_t total = 0;

        for (fs::recursive_directory_iterator it (presets.getFullPathName().toStdString(), error), end; ! error && it != end; it.increment (error))
        {
            const auto status = it->symlink_status();

            if (fs::is_symlink (status))
                fail ("a link was written");

            const auto name = it->path().filename().string();

            // A folder is never the installer's temporary, whatever the archive named it.
            if (fs::is_regular_file (status) && isInstallerTemporaryName (name) && archiveNames.count (name) == 0)
                fail ("a temporary file was left behind");

            if (fs::is_regular_file (status))
                total += it->file_size();
        }

        if (total > ZelkPresetMenu::FactoryInstaller::Limits().maximumTotalBytes)
            fail ("more bytes were written than the bound");
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    root().createDirectory();
    const auto presets = root().getChildFile ("Presets");
    const auto archiveNames = namesInArchive (data, size);

    for (int run = 0; run < 2; ++run)
    {
        juce::MemoryInputStream archive (data, size, false);
        ZelkPresetMenu::installFactoryPresets (presets, ".hushswaymachinepreset", &archive);
        checkWhatWasWritten (presets, archiveNames);
    }

    presets.deleteRecursively (false);
    return 0;
}
