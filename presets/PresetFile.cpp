#include "PresetFile.h"

#include "PresetXmlReader.h"
#include "engine/StateStream.h"

#include <filesystem>
#include <system_error>

namespace ZelkPresetMenu::PresetFile
{
    namespace
    {
        // A preset nests three levels and holds a few dozen elements with two attributes each.
        constexpr PresetXmlReader::Limits documentLimits { 8, 4096, 64 };
        // Far more than any kernel has, and small enough that the state restore never refuses what passed here.
        constexpr int maximumValues = 256;
        constexpr int maximumAttributes = 8;

        // JUCE turns a value's text into a number with an int exponent that overflows (undefined behaviour) past
        // nine digits, as in "1e0006148914691". No number a preset holds needs more than a few.
        bool hasOverlongExponent (const juce::String& text)
        {
            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            {
                if (*p != 'e' && *p != 'E')
                    continue;

                auto digits = p + 1;

                if (*digits == '+' || *digits == '-')
                    ++digits;

                while (*digits == '0')
                    ++digits;

                int significant = 0;

                for (; digits.isDigit(); ++digits)
                    if (++significant > 4)
                        return true;
            }

            return false;
        }

        // Kernel values and host parameter values are flat lists of nodes with a few properties each.
        juce::Result checkValueList (const juce::XmlElement& list, const juce::String& requiredChildName)
        {
            if (list.getNumChildElements() > maximumValues)
                return juce::Result::fail ("It holds more values than any preset.");

            for (const auto* child : list.getChildIterator())
            {
                if (child->isTextElement())
                    continue;

                if (requiredChildName.isNotEmpty() && ! child->hasTagName (requiredChildName))
                    return juce::Result::fail ("It holds a <" + child->getTagName() + "> where a <" + requiredChildName + "> belongs.");

                if (child->getNumChildElements() > 0 || child->getNumAttributes() > maximumAttributes)
                    return juce::Result::fail ("Its <" + child->getTagName() + "> entries are not simple values.");

                if (hasOverlongExponent (child->getStringAttribute ("value")))
                    return juce::Result::fail ("It holds a value that is no number a preset holds.");
            }

            return juce::Result::ok();
        }

        int countParameterValues (const juce::XmlElement& params)
        {
            int count = 0;

            for (const auto* child : params.getChildWithTagNameIterator ("PARAM"))
                count += child->hasAttribute ("id") ? 1 : 0;

            return count;
        }

        juce::Result checkParameters (const juce::XmlElement& params)
        {
            auto result = checkValueList (params, "PARAM");

            if (result.wasOk() && countParameterValues (params) == 0)
                result = juce::Result::fail ("It holds no parameter values.");

            return result;
        }

        // Any other well-formed XML would otherwise become the parameter state and be written into every later
        // save of the session.
        juce::Result treeFromDocument (const juce::XmlElement& root, juce::ValueTree& tree)
        {
            if (root.hasTagName ("PARAMS"))
            {
                if (auto check = checkParameters (root); check.failed())
                    return check;

                tree = juce::ValueTree::fromXml (root);
                return juce::Result::ok();
            }

            if (! root.hasTagName ("ZelkyParamTree"))
                return juce::Result::fail ("It is a <" + root.getTagName() + "> document, not a preset.");

            const auto* params = root.getChildByName ("PARAMS");

            if (params == nullptr)
                return juce::Result::fail ("It holds no parameter values.");

            if (auto check = checkParameters (*params); check.failed())
                return check;

            const auto* internals = root.getChildByName ("PluginSpecificInternals");

            if (internals != nullptr)
                if (auto check = checkValueList (*internals, {}); check.failed())
                    return check;

            // Only the parts the restore uses are kept. The preset bookkeeping in particular is dropped: applying
            // a preset must never name another preset to load.
            tree = juce::ValueTree ("ZelkyParamTree");
            tree.appendChild (juce::ValueTree::fromXml (*params), nullptr);

            if (internals != nullptr)
                tree.appendChild (juce::ValueTree::fromXml (*internals), nullptr);

            return juce::Result::ok();
        }
    }

    juce::String extensionFor (const juce::String& productName)
    {
        return "." + productName.removeCharacters (" ").removeCharacters ("-").toLowerCase() + "preset";
    }

    juce::Result parse (const void* data, std::size_t size, juce::ValueTree& tree)
    {
        juce::String error;
        const auto root = PresetXmlReader::parse (data, size, documentLimits, error);

        if (root == nullptr)
            return juce::Result::fail (error);

        juce::ValueTree result;

        if (auto check = treeFromDocument (*root, result); check.failed())
            return check;

        // The restore refuses a tree its stream check refuses, for example a value named twice (an attribute and
        // its base64 form become the same property). Such a file is no preset either, or the preset bar would
        // show it loaded while nothing changed.
        juce::MemoryOutputStream stream;
        result.writeToStream (stream);

        if (const auto verdict = StateStream::check (stream.getData(), stream.getDataSize()); verdict != StateStream::Verdict::ok)
            return juce::Result::fail ("It holds values the plug-in cannot restore (" + juce::String (StateStream::describe (verdict)) + ").");

        tree = result;
        return juce::Result::ok();
    }

    juce::Result parse (const juce::String& text, juce::ValueTree& tree)
    {
        return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), tree);
    }

    juce::Result read (const juce::File& file, juce::ValueTree& tree)
    {
        // Opening a FIFO or a device would block the loading thread, possibly a host's, for good.
        std::error_code error;
        const std::filesystem::path path (file.getFullPathName().toStdString());

        if (file.getFullPathName().isEmpty() || ! std::filesystem::exists (path, error))
            return juce::Result::fail ("The file does not exist.");

        if (! std::filesystem::is_regular_file (path, error) || error)
            return juce::Result::fail ("It is not a regular file.");

        const auto size = std::filesystem::file_size (path, error);

        if (error || size > (std::uintmax_t) maximumBytes)
            return juce::Result::fail ("It is far larger than a preset.");

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return juce::Result::fail ("It cannot be opened (" + in.getStatus().getErrorMessage() + ").");

        // The size may have changed since it was checked.
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (juce::pointer_sized_int) maximumBytes + 1);

        if ((juce::int64) bytes.getSize() > maximumBytes)
            return juce::Result::fail ("It is far larger than a preset.");

        return parse (bytes.getData(), bytes.getSize(), tree);
    }

    juce::String format (const juce::ValueTree& state)
    {
        const auto xml = state.createXml();

        if (xml == nullptr)
            return {};

        juce::MemoryOutputStream text;
        xml->writeTo (text, juce::XmlElement::TextFormat());
        return text.toUTF8();
    }

    juce::Result write (const juce::File& file, const juce::ValueTree& state)
    {
        const auto text = format (state);

        if (text.isEmpty())
            return juce::Result::fail ("There was no sound to save.");

        if (file.isDirectory())
            return juce::Result::fail ("A folder of that name is in the way.");

        if (! file.getParentDirectory().isDirectory())
            return juce::Result::fail ("The folder " + file.getParentDirectory().getFullPathName() + " does not exist.");

        juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
                return juce::Result::fail (out.getStatus().getErrorMessage());

            if (! out.writeText (text, false, false, nullptr))
                return juce::Result::fail ("The file could not be written completely.");

            out.flush();

            if (out.getStatus().failed())
                return juce::Result::fail (out.getStatus().getErrorMessage());
        }

        if (temporary.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
            return juce::Result::fail ("The file could not be written completely.");

        if (! temporary.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("The existing file could not be replaced.");

        return juce::Result::ok();
    }
}
