#include "PresetFile.h"

#include <filesystem>
#include <system_error>

namespace ZelkPresetMenu::PresetFile
{
    namespace
    {
        // A preset nests three levels and holds a few dozen elements. JUCE's XML reader recurses once per level
        // and expands DTD entities without limit, so anything far from that shape is refused before it runs.
        constexpr int maximumNesting = 8;
        constexpr int maximumElements = 4096;
        // Far more than any kernel has, and small enough that the state restore never refuses what passed here.
        constexpr int maximumValues = 256;
        constexpr int maximumAttributes = 8;

        juce::Result checkShapeBeforeParsing (const juce::String& text)
        {
            auto p = text.getCharPointer();
            int depth = 0, elements = 0;

            auto skipPast = [&p] (const char* terminator)
            {
                const auto length = (int) std::strlen (terminator);

                while (! p.isEmpty() && p.compareUpTo (juce::CharPointer_ASCII (terminator), length) != 0)
                    ++p;

                if (! p.isEmpty())
                    p += length;
            };

            while (! p.isEmpty())
            {
                if (*p != '<')
                {
                    ++p;
                    continue;
                }

                auto next = p + 1;

                if (*next == '?')
                {
                    skipPast ("?>");
                }
                else if (*next == '!')
                {
                    if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
                        skipPast ("-->");
                    else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
                        skipPast ("]]>");
                    else
                        return juce::Result::fail ("It holds a document type declaration, which presets never have.");
                }
                else if (*next == '/')
                {
                    --depth;
                    skipPast (">");
                }
                else
                {
                    juce::juce_wchar quote = 0, previous = 0;

                    for (++p; ! p.isEmpty(); ++p)
                    {
                        const auto c = *p;

                        if (quote != 0)
                        {
                            if (c == quote)
                                quote = 0;
                        }
                        else if (c == '"' || c == '\'')
                        {
                            quote = c;
                        }
                        else if (c == '>')
                        {
                            break;
                        }

                        previous = c;
                    }

                    if (! p.isEmpty())
                        ++p;

                    if (++elements > maximumElements)
                        return juce::Result::fail ("It holds far more elements than a preset.");

                    if (previous != '/' && ++depth > maximumNesting)
                        return juce::Result::fail ("Its elements are nested far deeper than a preset's.");
                }
            }

            return juce::Result::ok();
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
    }

    juce::String extensionFor (const juce::String& productName)
    {
        return "." + productName.removeCharacters (" ").removeCharacters ("-").toLowerCase() + "preset";
    }

    juce::Result parse (const juce::String& text, juce::ValueTree& tree)
    {
        if (auto shape = checkShapeBeforeParsing (text); shape.failed())
            return shape;

        juce::XmlDocument document (text);
        const auto root = document.getDocumentElement();

        if (root == nullptr)
        {
            const auto error = document.getLastParseError();
            return juce::Result::fail ("It is not a readable XML document" + (error.isNotEmpty() ? " (" + error + ")." : juce::String (".")));
        }

        // Any other well-formed XML would otherwise become the parameter state and be written into every later
        // save of the session.
        if (root->hasTagName ("PARAMS"))
        {
            if (auto check = checkParameters (*root); check.failed())
                return check;

            tree = juce::ValueTree::fromXml (*root);
            return juce::Result::ok();
        }

        if (! root->hasTagName ("ZelkyParamTree"))
            return juce::Result::fail ("It is a <" + root->getTagName() + "> document, not a preset.");

        const auto* params = root->getChildByName ("PARAMS");

        if (params == nullptr)
            return juce::Result::fail ("It holds no parameter values.");

        if (auto check = checkParameters (*params); check.failed())
            return check;

        const auto* internals = root->getChildByName ("PluginSpecificInternals");

        if (internals != nullptr)
            if (auto check = checkValueList (*internals, {}); check.failed())
                return check;

        // Only the parts the restore uses are kept. The preset bookkeeping in particular is dropped: applying a
        // preset must never name another preset to load.
        juce::ValueTree result ("ZelkyParamTree");
        result.appendChild (juce::ValueTree::fromXml (*params), nullptr);

        if (internals != nullptr)
            result.appendChild (juce::ValueTree::fromXml (*internals), nullptr);

        tree = result;
        return juce::Result::ok();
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

        return parse (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()), tree);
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
