// libFuzzer target: every input is a few names of folder entries (split at "/" and zero bytes, which no name can
// hold) as another system may have written them. They are made in a scratch folder and listed the way the presets
// browser lists a folder. Besides crashes, hangs and memory errors, it stops when the listing hands over a name that
// is not strict UTF-8 or that differs from the bytes on disk, leaves out a name that is UTF-8, or miscounts what it
// left out; and when text accepted from the whole input does not give back the same bytes.

#include "platform/OutsideText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{
    namespace fs = std::filesystem;

    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "outside names fuzzer: %s\n", what);
        std::abort();
    }

    const fs::path& scratchFolder()
    {
        // Made once and never destroyed, as libFuzzer may exit from any thread.
        static auto* folder = new fs::path ([]
        {
            auto pattern = (fs::temp_directory_path() / "hush-names-fuzz-XXXXXX").string();

            if (::mkdtemp (pattern.data()) == nullptr)
                fail ("cannot make a scratch folder");

            return pattern;
        }());

        return *folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace ZelkAudio;

    if (size > 4096)
        return 0;

    const std::string input (reinterpret_cast<const char*> (data), size);

    if (const auto text = OutsideText::textFromUtf8 (input.data(), input.size()))
        if (text->toStdString() != input)
            fail ("accepted text does not give back its bytes");

    for (const auto c : OutsideText::escapedBytes (input).toStdString())
        if (c < 0x20 || c >= 0x7f)
            fail ("escaped bytes are not printable ASCII");

    const auto& folder = scratchFolder();
    std::error_code ignored;

    for (const auto& entry : fs::directory_iterator (folder, ignored))
        fs::remove_all (entry.path(), ignored);

    std::set<std::string> utf8Names, otherNames;
    std::size_t start = 0;

    while (start <= input.size() && utf8Names.size() + otherNames.size() < 8)
    {
        auto end = input.find_first_of (std::string ("/\0", 2), start);
        end = end == std::string::npos ? input.size() : end;
        const auto name = input.substr (start, end - start);
        start = end + 1;

        if (name.empty() || name == "." || name == ".." || name.size() > 255)
            continue;

        if (! std::ofstream (folder / name))
            continue;

        (isStrictUtf8 (name.data(), name.size()) ? utf8Names : otherNames).insert (name);
    }

    std::set<std::string> listed;
    const auto leftOut = OutsideText::forEachFolderEntry (juce::File (folder.string()), [&] (const juce::File& entry)
    {
        const auto name = entry.getFileName().toStdString();

        if (utf8Names.count (name) == 0)
            fail ("a listed name is not one of the UTF-8 names on disk");

        if (! fs::exists (folder / name))
            fail ("a listed entry does not lead to the entry on disk");

        listed.insert (name);
        return true;
    });

    if (listed != utf8Names)
        fail ("a UTF-8 name was left out");

    if (leftOut != (int) otherNames.size())
        fail ("the count of left-out names is wrong");

    return 0;
}
