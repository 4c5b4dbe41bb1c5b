#include "tests/controls/MouseEvents.h"
#include "tests/editor/EditorTestSupport.h"

#include "editor/WindowSizeManager.h"
#include "notifications/views/Client.h"
#include "panel/HushSwayMachineAudioProcessorEditor.h"
#include "engine/bridge/GenWrapper.h"
#include "support/GenWrapperTestAccess.h"
#include "presets/ZelkPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace hush::test;

namespace
{
    struct EditorBaseFixture : ::testing::Test
    {
        ScopedTemporaryHome home;
        HushSwayMachineAudioProcessor processor;

        juce::File settings() const { return ZelkAudioProcessorEditor::getWindowSettingsFile(); }
    };

    struct RecordingEditor : ProductSizedEditor
    {
        using ProductSizedEditor::ProductSizedEditor;

        void updateVisualiser (int outputIndex, float peakLevel) override { calls.push_back ({ outputIndex, peakLevel }); }
        int getUnlistedControlParameterIndex (juce::Component&) override { return 77; }

        std::vector<std::pair<int, float>> calls;
    };
}

TEST_F (EditorBaseFixture, WithoutCustomContentTheGenericPanelFillsTheEditorBelowThePresetBar)
{
    ZelkAudioProcessorEditor editor (processor, nullptr);

    EXPECT_EQ (editor.getPluginWindowHandler(), nullptr);
    auto* panel = editor.getChildComponent (0);
    ASSERT_NE (dynamic_cast<GenEditor*> (panel), nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 30, 800, 470));

    // The processor's bar, centred in the band, with its browser starting under the band.
    auto* bar = processor.presets.get();
    ASSERT_EQ (bar->getParentComponent(), &editor);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (220, 5, 360, 20));
    EXPECT_EQ (bar->browserTop, 30);

    // The base size is 500 x 500; the file is created at the first opening.
    ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));
    EXPECT_TRUE (settings().existsAsFile());
    // Beside the presets folder, not under a macOS folder name.
    EXPECT_EQ (settings().getFullPathName(),
               home.folder.getFullPathName() + "/.config/Zelk Audio/Hush - Sway Machine/WindowSettings");
    EXPECT_EQ (settings().getSiblingFile ("Presets"), processor.presets->presetsFolder);
    EXPECT_EQ (editor.getWidth(), 500);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 30, 500, 470));
}

TEST_F (EditorBaseFixture, WithCustomContentTheControlsExistButTheGenericPanelIsNotShown)
{
    RecordingEditor editor (processor);

    for (auto* child : editor.getChildren())
        EXPECT_EQ (dynamic_cast<GenEditor*> (child), nullptr);

    // The deferred initialisation sees the subclass's base size.
    ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));
    EXPECT_EQ (editor.getPluginWindowHandler()->baseWidth, 786);
    EXPECT_EQ (editor.getBounds().getWidth(), 786);
    EXPECT_EQ (editor.getBounds().getHeight(), 320);
}

TEST_F (EditorBaseFixture, AnEditorDeletedBeforeItsInitialisationTouchesNoFile)
{
    {
        ZelkAudioProcessorEditor editor (processor, nullptr);
    }

    dispatchFor (50);
    // The folder itself is the presets' too, which the processor made.
    EXPECT_FALSE (settings().exists());
    EXPECT_FALSE (settings().getSiblingFile ("WindowSettings_Fixed").exists());
}

// As JUCE's Linux VST3 wrapper does: the host's thread builds the editor while a thread of the plug-in's own (here the
// test's main thread) runs the message queue, and the queue passes to the host's thread when the host attaches the
// editor to its window. Nothing the editor or its parts posted may run before that, on the other thread: not the
// window handler, the preset bar's poll, its undo and redo update, nor the notification client joining the editor.
TEST_F (EditorBaseFixture, AnEditorBuiltBeforeItsThreadRunsTheQueueWaitsForThatThread)
{
    std::unique_ptr<HushSwayMachineAudioProcessorEditor> editor;
    juce::Component hostWindow;
    std::atomic<bool> built { false }, attach { false };
    std::atomic<int> windowWidthOnHostThread { 0 };
    std::atomic<bool> pollOnHostThread { false }, undoOnHostThread { false }, clientJoinedOnHostThread { false };
    auto* bar = processor.presets.get();
    ZelkAudio::PluginNotifications::Client* client = nullptr;

    std::thread host ([&]
    {
        {
            const juce::MessageManagerLock lock;
            std::unique_ptr<juce::AudioProcessorEditor> made (processor.createEditor());
            editor.reset (dynamic_cast<HushSwayMachineAudioProcessorEditor*> (made.release()));

            if (editor != nullptr)
            {
                // A client of its own, as a build that names a notification service has.
                auto config = editor->mainPanel.productLogo.getNotificationConfig().value_or (
                    ZelkAudio::PluginNotifications::Config {});
                config.serviceUrl = juce::URL ("http://127.0.0.1:9/notifications");
                editor->mainPanel.productLogo.setNotificationConfig (config);
                client = editor->mainPanel.productLogo.getNotificationClient();
            }
        }

        built.store (true);

        for (int waited = 0; ! attach.load() && waited < 10000; ++waited)
            juce::Thread::sleep (1);

        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

        if (editor == nullptr)
            return;

        hostWindow.addAndMakeVisible (*editor);

        if (dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; }))
            windowWidthOnHostThread.store (editor->getWidth());

        pollOnHostThread.store (dispatchUntil ([&] { return bar->isPolling(); }));
        undoOnHostThread.store (dispatchUntil ([&] { return bar->undoButton.isEnabled(); }));
        clientJoinedOnHostThread.store (client != nullptr
                                        && dispatchUntil ([&] { return client->getParentComponent() == editor.get(); }));
        editor.reset();
    });

    dispatchUntil ([&] { return built.load(); });
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (client, nullptr) << "the build's configuration takes a service address";

    // A preset loaded on this thread asks the bar to bring undo and redo up to date, and a change after it leaves
    // something to undo; a change of the bar's hierarchy arriving here asks it to poll.
    ASSERT_FALSE (bar->getPresetFiles().isEmpty());
    ASSERT_TRUE (bar->readPresetFile (bar->getPresetFiles().getFirst()).wasOk());
    auto& undoManager = processor.getGenWrapper().getUndoManager();
    undoManager.beginNewTransaction();
    processor.getGenWrapper().getParameters().getParameter ("noise")->setValueNotifyingHost (0.5f);
    processor.getGenWrapper().getParameters().copyState();
    ASSERT_TRUE (undoManager.canUndo());
    bar->parentHierarchyChanged();
    dispatchFor (300);

    EXPECT_EQ (editor->getPluginWindowHandler(), nullptr);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_FALSE (settings().exists());
    EXPECT_FALSE (bar->isPolling()) << "the preset bar's poll";
    EXPECT_FALSE (bar->undoButton.isEnabled()) << "the undo and redo update";
    EXPECT_NE (client->getParentComponent(), editor.get()) << "the notification client";

    attach.store (true);
    host.join();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    // The base size, given on the host's thread once it ran the queue, and the rest there too.
    EXPECT_EQ (windowWidthOnHostThread.load(), 786);
    EXPECT_TRUE (settings().existsAsFile());
    EXPECT_TRUE (pollOnHostThread.load());
    EXPECT_TRUE (undoOnHostThread.load());
    EXPECT_TRUE (clientJoinedOnHostThread.load());
}

TEST_F (EditorBaseFixture, EveryResizeRestartsTheSaveCountdownAndOneSaveFollows)
{
    RecordingEditor editor (processor);
    ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));
    auto& handler = *editor.getPluginWindowHandler();
    handler.stopTimer();

    for (int width = 800; width < 900; width += 20)
        editor.setSize (width, 340);

    EXPECT_TRUE (handler.isTimerRunning());
    EXPECT_TRUE (dispatchUntil ([&] { return settings().loadFileAsString() == editor.getScreenBounds().toString(); }));
}

TEST_F (EditorBaseFixture, ComponentsMapToTheParameterOfTheSameDisplayName)
{
    RecordingEditor editor (processor);
    const auto& names = processor.getGenWrapper().getParameterList().names;

    juce::Component third (names[2]), otherCase (names[2].toUpperCase()), unknown ("Nothing");
    EXPECT_EQ (editor.getControlParameterIndex (third), 2);
    EXPECT_EQ (editor.getControlParameterIndex (otherCase), 77);
    EXPECT_EQ (editor.getControlParameterIndex (unknown), 77);

    ZelkAudioProcessorEditor base (processor, nullptr);
    EXPECT_EQ (base.getControlParameterIndex (unknown), -1);

    // The generic panel's controls carry their parameters' names.
    GenEditor& panel = dynamic_cast<GenEditor&> (*base.getChildComponent (0));
    EXPECT_EQ (base.getControlParameterIndex (*panel.sliders[0]), names.indexOf (panel.sliders[0]->getName()));
}

TEST_F (EditorBaseFixture, TheLevelHookHandsOverTheFourOutputsInOrder)
{
    for (int i = 0; i < 4; ++i)
        GenWrapperTestAccess::setOutputLevel (processor.getGenWrapper(), i, 0.25f * (float) (i + 1));

    RecordingEditor editor (processor);
    ASSERT_TRUE (dispatchUntil ([&] { return editor.calls.size() >= 8; }));

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (editor.calls[i].first, (int) (i % 4));
        EXPECT_FLOAT_EQ (editor.calls[i].second, 0.25f * (float) (i % 4 + 1));
    }
}

TEST_F (EditorBaseFixture, TheWindowSizePageOpensOverTheEditorAndClosesOnAClickBeside)
{
    ZelkAudioProcessorEditor editor (processor, nullptr);
    editor.showWindowSizePage();
    EXPECT_EQ (editor.getWindowSizePage(), nullptr); // no handler yet

    ASSERT_TRUE (dispatchUntil ([&] { return editor.getPluginWindowHandler() != nullptr; }));
    editor.showWindowSizePage();
    auto* page = editor.getWindowSizePage();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), editor.getLocalBounds());

    auto* panel = dynamic_cast<ZelkAudio::WindowSizeManager*> (page->getChildComponent (0));
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (dispatchUntil ([&] { return panel->isInitialised(); }));

    page->mouseDown (mouseEvent (*page, { 5.0f, 5.0f }, leftButton));
    EXPECT_TRUE (dispatchUntil ([&] { return editor.getWindowSizePage() == nullptr; }));
}

TEST_F (EditorBaseFixture, EditorsComeAndGoWhileTheirWorkersSave)
{
    // Passes by surviving: no thread touches an editor deleted while its worker saves (sanitizers: no use-after-free).
    for (int i = 0; i < 20; ++i)
    {
        auto editor = std::make_unique<ZelkAudioProcessorEditor> (processor, nullptr);
        dispatchUntil ([&] { return editor->getPluginWindowHandler() != nullptr; });
        editor->setSize (600 + i, 600 + i);
        editor->getPluginWindowHandler()->timerCallback();

        if (i % 2 == 0)
            editor->showWindowSizePage();

        editor.reset();
    }

    SUCCEED();
}

TEST (EditorOfABadHome, AHomeThatIsNotUtf8GivesNoWindowSettingsFile)
{
    const ScopedTemporaryHome scratch;
    const auto badHome = scratch.folder.getFullPathName().toStdString() + "/Voil\xe0 Home";
    std::filesystem::create_directories (badHome);
    ::setenv ("HOME", badHome.c_str(), 1);

    // JUCE would make the path of HOME's bytes unchecked; the window handler takes an empty file as "keep nothing".
    EXPECT_EQ (ZelkAudioProcessorEditor::getWindowSettingsFile(), juce::File());
}
