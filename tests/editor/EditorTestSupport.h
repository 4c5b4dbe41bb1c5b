#pragma once

#include "editor/ZelkAudioProcessorEditor.h"
#include "engine/HushSwayMachineAudioProcessor.h"
#include "host/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace hush::test
{
    /** A home folder of the editor tests' own for the life of a test. */
    struct ScopedTemporaryHome : host::TemporaryHome
    {
        ScopedTemporaryHome() : TemporaryHome ("hush-editor-home") {}
    };

    /** Runs the message loop until done() holds or a generous limit passes; the caller asserts on the state. */
    inline bool dispatchUntil (const std::function<bool()>& done, int limitMs = 10000)
    {
        for (int waited = 0; waited < limitMs; waited += 10)
        {
            if (done())
                return true;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return done();
    }

    inline void dispatchFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    inline unsigned permissionBits (const juce::File& file)
    {
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (unsigned) (info.st_mode & 07777) : 0u;
    }

    inline void setPermissionBits (const juce::File& file, unsigned mode)
    {
        ::chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode);
    }

    /** An editor with the product's base size and content of its own, as a product editor would be. */
    struct ProductSizedEditor : ZelkAudioProcessorEditor
    {
        explicit ProductSizedEditor (ZelkAudioProcessor& p) : ZelkAudioProcessorEditor (p, this) {}
        std::pair<int, int> getBaseSize() override { return { 786, 320 }; }
    };
}
