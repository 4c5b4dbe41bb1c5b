/*
 * Turns a byte buffer into a juce::XmlElement tree with expat, refusing documents that exceed the
 * given limits or carry a document type declaration. parse creates a parser, registers
 * TreeBuilder's static callbacks with the builder as user data, and feeds the whole buffer in one
 * final call. TreeBuilder keeps a stack of open elements: each start event makes an element, hangs
 * it under the top of the stack or makes it the root, then pushes it; each end event pops. A
 * refusal stops expat and keeps its reason, which parse reports ahead of any expat error.
 */
#include "PresetXmlReader.h"

#include <expat.h>

#include <climits>
#include <vector>

namespace ZelkPresetMenu
{
    namespace
    {
        // Builds the element tree from expat's events, with an explicit stack in place of recursion.
        class TreeBuilder
        {
        public:
            TreeBuilder (XML_Parser p, const PresetXmlReader::Limits& l) : parser (p), limits (l) {}

            static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
            {
                static_cast<TreeBuilder*> (userData)->start (name, attributes);
            }

            static void XMLCALL endElement (void* userData, const XML_Char*)
            {
                auto& builder = *static_cast<TreeBuilder*> (userData);

                if (! builder.stopped && ! builder.open.empty())
                    builder.open.pop_back();
            }

            static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
            {
                static_cast<TreeBuilder*> (userData)->stop ("It holds a document type declaration, which presets never have.");
            }

            // Owns the whole tree; the stack below only points into it.
            std::unique_ptr<juce::XmlElement> root;
            juce::String refusal;
            bool stopped = false;

        private:
            void stop (const juce::String& reason)
            {
                // Only the first reason is kept, since expat may report more events after the
                // stop.
                if (stopped)
                    return;

                stopped = true;
                refusal = reason;
                // Not resumable: XML_Parse returns at once instead of pausing.
                XML_StopParser (parser, XML_FALSE);
            }

            void start (const XML_Char* name, const XML_Char** attributes)
            {
                // Expat may still report an event or two after being stopped.
                if (stopped)
                    return;

                // Counts every element started; with maximumElements 4096, the 4097th stops the
                // parse.
                if (++elements > limits.maximumElements)
                    return stop ("It holds far more elements than a preset.");

                // open.size() is the depth of the new element's parent, so maximumNesting 8 allows
                // eight levels, the root included.
                if ((int) open.size() >= limits.maximumNesting)
                    return stop ("Its elements are nested far deeper than a preset's.");

                int numAttributes = 0;

                // attributes holds name, value pairs ended by nullptr; counting stops one past the
                // limit instead of walking a huge list.
                while (attributes[2 * numAttributes] != nullptr)
                    if (++numAttributes > limits.maximumAttributesPerElement)
                        return stop ("One of its elements has far more attributes than a preset's.");

                auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

                // Expat has already refused a name given twice, so each attribute is new and the search that
                // setAttribute makes for an existing one stays short under the limit above.
                for (int i = 0; i < numAttributes; ++i)
                    element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributes[2 * i])),
                                           juce::String::fromUTF8 (attributes[2 * i + 1]));

                // Taken before ownership moves, so the element can still be pushed as the new top
                // of the stack.
                auto* raw = element.get();

                if (open.empty())
                    root = std::move (element);
                else
                    open.back()->addChildElement (element.release());

                open.push_back (raw);
            }

            XML_Parser parser;
            const PresetXmlReader::Limits limits;
            // Non-owning; pointers stay valid because root owns every element until parse returns.
            std::vector<juce::XmlElement*> open;
            int elements = 0;
        };

        struct ParserDeleter
        {
            void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
        };
    }

    std::unique_ptr<juce::XmlElement> PresetXmlReader::parse (const void* data, std::size_t size, const Limits& limits,
                                                             juce::String& error)
    {
        // XML_Parse takes an int length, so a larger size would overflow the cast below.
        if (size > (std::size_t) INT_MAX)
        {
            error = "It is far larger than a preset.";
            return nullptr;
        }

        // Freed through the deleter on every return path.
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser (XML_ParserCreate (nullptr));

        if (parser == nullptr)
        {
            error = "There was no memory to read it.";
            return nullptr;
        }

        TreeBuilder builder (parser.get(), limits);
        XML_SetUserData (parser.get(), &builder);
        XML_SetElementHandler (parser.get(), TreeBuilder::startElement, TreeBuilder::endElement);
        XML_SetStartDoctypeDeclHandler (parser.get(), TreeBuilder::startDoctype);

        // XML_TRUE marks this as the last chunk, so an unclosed document is reported as an error.
        const auto status = XML_Parse (parser.get(), static_cast<const char*> (data), (int) size, XML_TRUE);

        // Checked first: a stopped parse also ends with an error status, whose expat message would
        // hide the real reason.
        if (builder.stopped)
        {
            error = builder.refusal;
            return nullptr;
        }

        if (status != XML_STATUS_OK || builder.root == nullptr)
        {
            // The line number is where expat stopped reading.
            error = "It is not a readable XML document (line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get()))
                  + ": " + juce::String (XML_ErrorString (XML_GetErrorCode (parser.get()))) + ").";
            return nullptr;
        }

        return std::move (builder.root);
    }
}
