// The built plug-in, hosted in this process through JUCE's own plug-in hosting, with its editor in a host window on
// the display: every change the plug-in makes to the host's components must come on the host's message thread.

#include "host/TemporaryHome.h"
#include "support/TolerateXErrors.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    /** Runs the host's message loop until done() holds or limit has passed; the caller asserts on the state. */
    bool dispatchUntil (const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;

        while (! done() && Clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return done();
    }

    void dispatchFor (std::chrono::milliseconds time)
    {
        dispatchUntil ([] { return false; }, time);
    }

    /** The one plug-in the format finds for the identifier, ready to play. */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, identifier);

        if (types.size() != 1)
        {
            ADD_FAILURE() << types.size() << " plug-ins found for " << identifier;
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);

        if (instance == nullptr)
            ADD_FAILURE() << error;

        return instance;
    }

    /** Notes every change to the components it listens to that arrives on a thread other than the host's message
        thread. */
    class ThreadRecorder : public juce::ComponentListener
    {
    public:
        explicit ThreadRecorder (std::thread::id hostThreadToExpect) : hostThread (hostThreadToExpect) {}

        void componentMovedOrResized (juce::Component& c, bool, bool) override { record (c, "moved or resized"); }
        void componentBroughtToFront (juce::Component& c) override             { record (c, "brought to front"); }
        void componentVisibilityChanged (juce::Component& c) override          { record (c, "visibility changed"); }
        void componentChildrenChanged (juce::Component& c) override            { record (c, "children changed"); }
        void componentParentHierarchyChanged (juce::Component& c) override     { record (c, "parent hierarchy changed"); }
        void componentNameChanged (juce::Component& c) override                { record (c, "name changed"); }
        void componentEnablementChanged (juce::Component& c) override          { record (c, "enablement changed"); }

        std::vector<std::string> callsOffTheHostThread() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return offThread;
        }

    private:
        void record (juce::Component& component, const char* what)
        {
            if (std::this_thread::get_id() == hostThread)
                return;

            std::ostringstream call;
            call << component.getName() << " " << what << " on thread " << std::this_thread::get_id()
                 << ", not on the host's message thread";

            const std::lock_guard<std::mutex> lock (mutex);
            offThread.push_back (call.str());
        }

        const std::thread::id hostThread;
        mutable std::mutex mutex;
        std::vector<std::string> offThread;
    };

    /** The host's window for a plug-in editor; like most hosts' windows it takes the size of the editor it holds. */
    class HostWindow : public juce::DocumentWindow
    {
    public:
        HostWindow() : juce::DocumentWindow ("Host window", juce::Colours::black, 0, false)
        {
            setUsingNativeTitleBar (false);
        }

        void closeButtonPressed() override {}
    };

    /** Calls getStateInformation over and over on a thread of its own until finished, as hosts that save sessions
        in the background do. JUCE's hosting takes the host's message manager lock for each read, so the host's loop
        keeps running while the thread comes to an end. */
    class BackgroundStateReader
    {
    public:
        explicit BackgroundStateReader (juce::AudioProcessor& processor)
            : thread ([this, &processor]
                      {
                          while (! stop.load())
                          {
                              juce::MemoryBlock state;
                              processor.getStateInformation (state);
                              reads.fetch_add (1);
                          }

                          ended.store (true);
                      })
        {
        }

        ~BackgroundStateReader() { finish(); }

        void finish()
        {
            if (! thread.joinable())
                return;

            stop.store (true);
            dispatchUntil ([this] { return ended.load(); }, std::chrono::seconds (30));
            thread.join();
        }

        std::atomic<int> reads { 0 };

    private:
        std::atomic<bool> stop { false }, ended { false };
        std::thread thread;
    };

    struct HostedEditorFixture : ::testing::Test
    {
        /** Opens the plug-in's editor in a host window on the display, lets the host's loop run until the editor
            has taken the size the plug-in gives it, and closes it again, recording the threads meanwhile. */
        void openAndClose (juce::AudioPluginInstance& instance, ThreadRecorder& recorder, juce::Rectangle<int>& settled)
        {
            auto window = std::make_unique<HostWindow>();
            window->setName ("Host window");
            window->addComponentListener (&recorder);

            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setName ("Host's editor");
            editor->addComponentListener (&recorder);

            window->setContentNonOwned (editor.get(), true);
            window->addToDesktop();
            window->setVisible (true);

            // The editor opens at the size it is built with and takes its remembered size a moment after the host
            // has attached it.
            dispatchUntil ([&] { return editor->getWidth() == baseWidth && editor->getHeight() == baseHeight; },
                           std::chrono::seconds (10));
            settled = editor->getBounds();

            // JUCE's X11 embedding, which holds the plug-in's window in the host's editor, answers changes of that
            // window with posted calls holding a plain pointer to itself: they must all run before the editor goes.
            window->clearContentComponent();
            drainHostLoop();

            editor->removeComponentListener (&recorder);
            editor.reset();
            window->removeComponentListener (&recorder);
            window.reset();
            drainHostLoop();
        }

        /** Lets the host's loop take in what the display and the plug-in still send, then run every call posted
            meanwhile. */
        static void drainHostLoop()
        {
            dispatchFor (std::chrono::milliseconds (200));

            auto reached = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([reached] { reached->store (true); });
            dispatchUntil ([&] { return reached->load(); }, std::chrono::seconds (10));
        }

        /** Opens and closes the editor a few times while another thread reads the state; every change to the host's
            components must have come on this thread, and every opening must end at the size the plug-in gives. */
        void openAndCloseRepeatedly (juce::AudioPluginInstance& instance)
        {
            ThreadRecorder recorder (std::this_thread::get_id());

            {
                BackgroundStateReader stateReader (instance);

                for (int round = 0; round < 8; ++round)
                {
                    juce::Rectangle<int> settled;
                    openAndClose (instance, recorder, settled);

                    SCOPED_TRACE ("opening " + std::to_string (round + 1));
                    // That size comes from the plug-in's window handling, which must still run once attached.
                    EXPECT_EQ (settled.getWidth(), baseWidth);
                    EXPECT_EQ (settled.getHeight(), baseHeight);
                }

                stateReader.finish();
                EXPECT_GT (stateReader.reads.load(), 0);
            }

            for (const auto& call : recorder.callsOffTheHostThread())
                ADD_FAILURE() << call;

            EXPECT_TRUE (home.folder.getChildFile (".config/Zelk Audio/Hush - Sway Machine/WindowSettings").existsAsFile());
        }

        void SetUp() override { hush::test::tolerateXErrors(); }

        hush::host::TemporaryHome home { "hush-hosted-editor-home" };
        static constexpr int baseWidth = 786, baseHeight = 320;
    };
}

TEST_F (HostedEditorFixture, TheVst3EditorChangesTheHostsWindowOnlyOnTheHostsThread)
{
    juce::VST3PluginFormat format;
    auto instance = instantiate (format, HUSH_VST3_BUNDLE);
    ASSERT_NE (instance, nullptr);

    openAndCloseRepeatedly (*instance);
}
