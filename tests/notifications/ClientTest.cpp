// The notification client: which configurations make one, how it attaches itself to the editor, where it puts
// the bubble and the panel, and how the panel opens, closes and takes clicks.

#include "ClientTestSupport.h"
#include "tests/controls/MouseEvents.h"

using namespace NotificationTestSupport;

TEST (NotificationClient, TheLogoMakesAClientOnlyFromAValidConfig)
{
    TemporaryFolder temp;
    const auto good = makeConfig (temp.folder);

    struct Case { const char* name; std::function<void (Config&)> change; bool client; };
    const Case cases[] = {
        { "complete", [] (Config&) {}, true },
        { "bubble scale 0", [] (Config& c) { c.bubbleScale = 0.0f; }, true },
        { "empty product id", [] (Config& c) { c.productId = {}; }, false },
        { "empty company", [] (Config& c) { c.companyName = {}; }, false },
        { "aspect ratio 0", [] (Config& c) { c.panelAspectRatio = 0.0f; }, false },
        { "negative aspect ratio", [] (Config& c) { c.panelAspectRatio = -1.7f; }, false },
        { "no folder", [] (Config& c) { c.dataFolder = juce::File(); }, false },
        { "no service address", [] (Config& c) { c.serviceUrl = juce::URL(); }, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PluginLogo logo (plainDrawing(), plainDrawing(), plainDrawing());
        auto fake = std::make_unique<hush::test::FakeSystemOpener>();
        auto* opener = fake.get();
        logo.setSystemOpener (std::move (fake));
        logo.manualData = "%PDF";
        logo.manualDataSize = 4;
        logo.companyName = "Zelk Audio Client Test";
        logo.productName = "Hush - Sway Machine";
        logo.setBounds (0, 0, 40, 20);

        auto config = good;
        c.change (config);
        logo.setNotificationConfig (config);

        auto* client = logo.getNotificationClient();
        EXPECT_EQ (client != nullptr, c.client);

        if (client != nullptr)
        {
            EXPECT_EQ (client->getParentComponent(), &logo);
            EXPECT_FALSE (client->isVisible()) << "hidden until it is in the editor";
        }

        // A click toggles the panel of a client, and opens the manual only without one.
        logo.mouseDown (hush::test::mouseEvent (logo, { 10.0f, 10.0f }, hush::test::leftButton));
        logo.mouseUp (hush::test::mouseEvent (logo, { 10.0f, 10.0f }, hush::test::leftButton));
        EXPECT_EQ (opener->openedFiles.size(), c.client ? 0u : 1u);
        if (client != nullptr)
            EXPECT_TRUE (client->isPanelOpen());
    }

    juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Zelk Audio Client Test").deleteRecursively();
}

TEST (NotificationClient, PlacesBubbleUnderTheLogoAndPanelBelowIt)
{
    // Worked by hand from the placement rules: bubble height = logo height x scale, its width by the picture's
    // 90 : 75, centred under the logo, its top 0.05 bubble heights below it; the panel 12.5 bubble heights high at
    // most, 1.7 times as wide, at most 98 % of the editor wide, 10 px below the logo, its right edge 10 px inside
    // the editor, or centred once it is wider than 80 % of the editor.
    struct Case
    {
        const char* name;
        juce::Rectangle<int> logo;
        int editorWidth, editorHeight;
        float scale, bubbleAspect;
        juce::Rectangle<int> bubble, panel;
    };

    const Case cases[] = {
        { "product editor, 12.5 bubble heights", { 700, 5, 42, 20 }, 786, 320, 1.0f, 1.2f,
          { 709, 26, 24, 20 }, { 351, 35, 425, 250 } },
        { "limited by the room below the logo", { 700, 5, 42, 40 }, 786, 320, 1.0f, 1.2f,
          { 697, 47, 48, 40 }, { 343, 55, 433, 255 } },
        { "limited by the width, centred", { 300, 10, 60, 20 }, 400, 600, 1.0f, 1.2f,
          { 318, 31, 24, 20 }, { 4, 40, 392, 230 } },
        { "bubble without picture", { 700, 5, 42, 20 }, 786, 320, 1.0f, 0.0f,
          { 706, 26, 30, 20 }, { 351, 35, 425, 250 } },
        { "bubble scale 0", { 700, 5, 42, 20 }, 786, 320, 0.0f, 1.2f,
          { 721, 25, 0, 0 }, { 776, 35, 0, 0 } },
    };

    for (auto& c : cases)
    {
        const auto placement = Client::place (c.logo, c.editorWidth, c.editorHeight, 1.7f, c.scale, c.bubbleAspect);
        EXPECT_EQ (placement.bubble, c.bubble) << c.name;
        EXPECT_EQ (placement.panel, c.panel) << c.name;
    }
}

TEST (NotificationClient, MovesIntoTheEditorCoversItAndFollowsItsSize)
{
    ClientInEditor setup;
    setup.editor.placeLogo = [] (int w, int) { return w == 786 ? juce::Rectangle<int> (700, 5, 42, 20)
                                                               : juce::Rectangle<int> (300, 10, 60, 20); };
    auto& client = setup.client();

    ASSERT_TRUE (setup.attach());
    EXPECT_EQ (client.getParentComponent(), &setup.editor);
    EXPECT_TRUE (client.isVisible());
    EXPECT_TRUE (client.isAlwaysOnTop());
    EXPECT_FLOAT_EQ (client.bubble.getBackgroundAspectRatio(), 1.2f);
    EXPECT_EQ (client.bubble.getBounds(), juce::Rectangle<int> (709, 26, 24, 20));
    EXPECT_EQ (client.panel.getBounds(), juce::Rectangle<int> (351, 35, 425, 250));
    EXPECT_LT (client.getIndexOfChildComponent (&client.bubble), client.getIndexOfChildComponent (&client.panel));

    // Later content stays below it.
    juce::Component later;
    setup.editor.addAndMakeVisible (later);
    EXPECT_EQ (setup.editor.getChildren().getLast(), &client);

    setup.editor.setSize (400, 600);
    EXPECT_EQ (client.getBounds(), juce::Rectangle<int> (0, 0, 400, 600));
    EXPECT_EQ (client.bubble.getBounds(), juce::Rectangle<int> (318, 31, 24, 20));
    EXPECT_EQ (client.panel.getBounds(), juce::Rectangle<int> (4, 40, 392, 230));
}

TEST (NotificationClient, WaitsForAnEditorAndALogoWithASize)
{
    TemporaryFolder temp;
    HushSwayMachineAudioProcessor processor;
    LogoEditor editor (processor);
    editor.placeLogo = [] (int, int) { return juce::Rectangle<int>(); };

    // Not yet in an editor: the logo stands alone.
    editor.content.removeChildComponent (&editor.logo);
    editor.logo.setNotificationConfig (makeConfig (temp.folder));
    auto& client = *editor.logo.getNotificationClient();
    runFor (60);
    EXPECT_EQ (client.getParentComponent(), &editor.logo);

    // In an editor whose logo and editor have no size yet: moved in, but not sized.
    editor.content.addAndMakeVisible (editor.logo);
    ASSERT_TRUE (runUntil ([&] { return client.getParentComponent() == &editor; }));
    runFor (60);
    EXPECT_TRUE (client.getBounds().isEmpty());
    EXPECT_TRUE (client.bubble.getBounds().isEmpty());

    editor.placeLogo = [] (int, int) { return juce::Rectangle<int> (700, 5, 42, 20); };
    editor.setBounds (0, 0, 786, 320);
    ASSERT_TRUE (runUntil ([&] { return client.getBounds() == editor.getLocalBounds(); }));
    EXPECT_EQ (client.panel.getBounds(), juce::Rectangle<int> (351, 35, 425, 250));
}

TEST (NotificationClient, ARetryPendingWhenTheClientGoesDoesNothing)
{
    TemporaryFolder temp;
    HushSwayMachineAudioProcessor processor;
    LogoEditor editor (processor);
    editor.setBounds (0, 0, 786, 320);
    editor.content.removeChildComponent (&editor.logo);

    for (int round = 0; round < 5; ++round)
    {
        editor.logo.setNotificationConfig (makeConfig (temp.folder));
        runFor (15); // a retry has run and the next one is pending
    }

    editor.logo.setNotificationConfig ({});
    ASSERT_EQ (editor.logo.getNotificationClient(), nullptr);

    // Had a deleted client's retry run, it would now find this editor and add itself to it.
    editor.content.addAndMakeVisible (editor.logo);
    runFor (100);
    EXPECT_EQ (editor.getNumChildComponents(), 1);
    EXPECT_EQ (editor.logo.getNumChildComponents(), 0);
}

TEST (NotificationClient, TogglingFadesThePanelAndTurnsARunningFadeRound)
{
    ClientInEditor setup;
    ASSERT_TRUE (setup.attach());
    auto& client = setup.client();
    auto& panel = client.panel;
    client.bubble.setAlpha (1.0f);

    const auto opensFully = [&]
    {
        client.togglePanel();
        EXPECT_TRUE (client.isPanelOpen());
        EXPECT_TRUE (fadedTo (panel, 1.0f));
        EXPECT_TRUE (fadedTo (client.bubble, 0.0f)) << "opening fades the bubble out";
    };

    const auto closesFully = [&]
    {
        client.togglePanel();
        EXPECT_FALSE (client.isPanelOpen());
        EXPECT_TRUE (fadedTo (panel, 0.0f));
    };

    opensFully();
    closesFully();
    EXPECT_EQ (client.bubble.getAlpha(), 0.0f) << "closing leaves the bubble transparent";

    // Opening, then toggled part way through the fade: it turns back and ends closed, and the other way round.
    // (Set part way by hand: on a loaded machine the loop may not run before a 150 ms fade is over.)
    client.togglePanel();
    panel.setAlpha (0.5f);
    client.togglePanel();
    EXPECT_FALSE (client.isPanelOpen());
    EXPECT_TRUE (fadedTo (panel, 0.0f));

    opensFully();
    client.togglePanel();
    panel.setAlpha (0.5f);
    client.togglePanel();
    EXPECT_TRUE (client.isPanelOpen());
    EXPECT_TRUE (fadedTo (panel, 1.0f));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (351, 35, 425, 250)) << "fades leave the panel in place";
}

TEST (NotificationClient, TakesClicksOutsideThePanelOnlyWhileItIsOpen)
{
    ClientInEditor setup;
    ASSERT_TRUE (setup.attach());
    auto& client = setup.client();
    auto& editor = setup.editor;

    const juce::Point<int> outside { 50, 300 }, insidePanel { 400, 200 };
    const auto closeButtonCentre = client.panel.closeButton.getBounds().getCentre() + client.panel.getPosition();

    // Closed: every click reaches what lies below.
    EXPECT_EQ (clickTarget (editor, outside), &editor.content);
    EXPECT_EQ (clickTarget (editor, insidePanel), &editor.content);
    EXPECT_EQ (clickTarget (editor, editor.logo.getBounds().getCentre()), &editor.logo);

    // Opening takes clicks at once, before the fade has run.
    client.togglePanel();
    EXPECT_EQ (clickTarget (editor, outside), &client);
    EXPECT_EQ (clickTarget (editor, editor.logo.getBounds().getCentre()), &client);
    const auto* inPanel = clickTarget (editor, insidePanel);
    EXPECT_TRUE (inPanel == &client.panel || client.panel.isParentOf (inPanel));
    if (! client.panel.closeButton.getBounds().isEmpty())
        EXPECT_EQ (clickTarget (editor, closeButtonCentre), &client.panel.closeButton);

    ASSERT_TRUE (fadedTo (client.panel, 1.0f));

    // A click of any button outside the panel closes it.
    client.mouseDown (hush::test::mouseEvent (client, { 50.0f, 300.0f }, hush::test::rightButton));
    EXPECT_FALSE (client.isPanelOpen());
    EXPECT_EQ (clickTarget (editor, outside), &editor.content);
    EXPECT_EQ (clickTarget (editor, insidePanel), &editor.content);

    // The panel's close button closes it too.
    ASSERT_TRUE (fadedTo (client.panel, 0.0f));
    client.togglePanel();
    ASSERT_TRUE (fadedTo (client.panel, 1.0f));
    client.panel.closeButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return ! client.isPanelOpen(); }));
    EXPECT_TRUE (fadedTo (client.panel, 0.0f));
}
