#include "EmbeddedArt.h"

#include <map>

namespace EmbeddedArt
{
    namespace
    {
        // Dropped with JUCE's other shared objects when the last plug-in instance shuts JUCE down, not left for
        // static destruction, where destroying components is no longer safe.
        class ParsedArtwork : public juce::DeletedAtShutdown
        {
        public:
            ~ParsedArtwork() override { clearSingletonInstance(); }

            const juce::Drawable* find (const char* data, int size)
            {
                const auto found = parsed.find (data);

                if (found != parsed.end())
                    return found->second.get();

                auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
                return parsed.emplace (data, std::move (drawable)).first->second.get();
            }

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ParsedArtwork)

        private:
            // Keyed by the embedded block's address: each resource has exactly one. A block that does not parse is
            // remembered as null, so it is not tried again either.
            std::map<const char*, std::unique_ptr<juce::Drawable>> parsed;
        };

        JUCE_IMPLEMENT_SINGLETON (ParsedArtwork)
    } // namespace

    std::unique_ptr<juce::Drawable> drawable (const char* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        JUCE_ASSERT_MESSAGE_THREAD

        if (const auto* original = ParsedArtwork::getInstance()->find (data, size))
            return original->createCopy();

        return {};
    }

    juce::Image image (const void* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Font font (const char* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
    }
} // namespace EmbeddedArt
