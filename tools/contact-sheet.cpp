// Contact sheet of the editor's artwork: the real editor, drawn by editor-snapshot (beside this program) in the
// states that show its pictures, each under a caption; then a catalogue of every embedded resource with its
// identifier and size (the hover and click pictures among them), the fonts and all logo frames.
//
// Usage: contact-sheet OUTPUT.png

#include "platform/OutsideText.h"
#include "resources/EmbeddedArt.h"

#include "BinaryData.h"
#include "ZelkFontData.h"
#include "ZelkLogoData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    using namespace juce;

    // Every failing step throws this; main catches it, prints the message after "contact-sheet: "
    // and exits with 1.
    struct Failure
    {
        String message;
    };

    /** One picture of the editor: editor-snapshot's options, and a preset it loads first (parameter values in
        their own units, every parameter in ascending order of the IDs, as preset files list them). */
    struct Shot
    {
        const char* caption;
        StringArray options;
        const char* presetName = nullptr;
        const char* presetValues = nullptr;
    };

    // makeSheet depends on this order and count. Entries 0 and 1 are stacked at width 1628, and
    // entries 2 and 3 sit side by side at width 786. An entry without a preset leaves presetName
    // null, so snapshot passes no --preset for it.
    const Shot shots[] = {
        { "As the editor opens, at the design size", { "--width", "1628" } },
        { "Sync mode, Jitter, Loose and other values; the tone section switched off", { "--width", "1628" },
          "Sync and Jitter",
          "bright=0 dark=0 flutter=45 flutterspeedsync=8 flutterspeedtime=100 fluttertimemode=1 instability=20 "
          "instabilitytype=1 intensity=60 noise=0 saturate=0 tapefluttertype=3 tonecontrol=0 volume=0 warble=70 "
          "warblespeedsync=17 warblespeedtime=1000 warbletimemode=1 warblewidth=80 width=100" },
        { "100 %: the tone section in use", { "--width", "786" }, "Tone Section in Use",
          "bright=15 dark=40 flutter=30 flutterspeedsync=8 flutterspeedtime=100 fluttertimemode=0 instability=50 "
          "instabilitytype=0 intensity=100 noise=20 saturate=35 tapefluttertype=1 tonecontrol=1 volume=-10 warble=25 "
          "warblespeedsync=17 warblespeedtime=1000 warbletimemode=0 warblewidth=0 width=130" },
        { "100 %: the preset browser open", { "--width", "786", "--browser" } },
    };

    // Builds a preset file from the space-separated name=value tokens, in the order they are
    // given. Each value is re-printed with one decimal, so "volume=-10" becomes value="-10.0". The
    // file is named after presetName inside the scratch folder, and Failure is thrown if it cannot
    // be written.
    File writePreset (const File& folder, const Shot& shot)
    {
        String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMS>\n");

        for (const auto& pair : StringArray::fromTokens (shot.presetValues, " ", ""))
            xml << "  <PARAM id=\"" << pair.upToFirstOccurrenceOf ("=", false, false) << "\" value=\""
                << String (pair.fromFirstOccurrenceOf ("=", false, false).getDoubleValue(), 1) << "\"/>\n";

        xml << "</PARAMS>\n";
        const auto file = folder.getChildFile (String (shot.presetName) + ".hushswaymachinepreset");

        if (! file.replaceWithText (xml))
            throw Failure { "cannot write " + file.getFullPathName() };

        return file;
    }

    // Runs editor-snapshot with --out shotN.png in the scratch folder, then the shot's own
    // options, then --preset when the shot has one. The picture is read back from disk, so a zero
    // exit code alone is not taken as success.
    Image snapshot (const File& tool, const File& folder, const Shot& shot, int index)
    {
        const auto picture = folder.getChildFile ("shot" + String (index) + ".png");
        StringArray command { tool.getFullPathName(), "--out", picture.getFullPathName() };
        command.addArray (shot.options);

        if (shot.presetName != nullptr)
            command.addArray ({ "--preset", writePreset (folder, shot).getFullPathName() });

        ChildProcess process;

        if (! process.start (command, ChildProcess::wantStdOut | ChildProcess::wantStdErr))
            throw Failure { "cannot start " + tool.getFullPathName() };

        // Reading all the output waits for the child to finish, so the exit code checked next is
        // final. The collected text is also what a failure message shows.
        const auto output = process.readAllProcessOutput();

        if (process.getExitCode() != 0)
            throw Failure { "editor-snapshot " + shot.options.joinIntoString (" ") + " failed:\n" + output };

        auto image = ImageFileFormat::loadFrom (picture);

        if (! image.isValid())
            throw Failure { "editor-snapshot wrote no picture to " + picture.getFullPathName() };

        return image;
    }

    // The text sits 6 px from the left, is centred vertically and is cut with an ellipsis if it
    // does not fit.
    void caption (Graphics& g, const String& text, Rectangle<int> area, float height = 16.0f)
    {
        g.setColour (Colour (0xffe9dec4));
        g.setFont (Font (height));
        g.drawText (text, area.withTrimmedLeft (6), Justification::centredLeft, true);
    }

    // The resource names are sorted before loading. As a result, the frames, and the numbers drawn
    // under them, follow name order rather than the order of the generated list.
    Array<Image> logoFrames()
    {
        StringArray names;

        for (int i = 0; i < ZelkLogoData::namedResourceListSize; ++i)
            names.add (ZelkLogoData::namedResourceList[i]);

        names.sort (false);
        Array<Image> frames;

        for (const auto& name : names)
        {
            int size = 0;
            const auto* data = ZelkLogoData::getNamedResource (name.toRawUTF8(), size);
            frames.add (EmbeddedArt::image (data, size));
        }

        return frames;
    }

    // drawCatalogue and catalogueHeight share these sizes. The sheet is allocated with
    // catalogueHeight before drawCatalogue fills it, so both must compute the same rows.
    constexpr int columns = 8, cellHeight = 150, fontRowHeight = 36, frameWidth = 150, frameHeight = 84;
    constexpr int fontCount = 5;

    // For example, take 20 resources and 25 frames at width 1628. The resources need 3 rows of
    // 150, which is 450. The fonts add 10 + 5 × 36 + 10 = 200. At 10 frames per row, the frames
    // need 3 rows of 84, which is 252. The total is 902.
    int catalogueHeight (int width)
    {
        const int resourceRows = (BinaryData::namedResourceListSize + columns - 1) / columns;
        const int framesPerRow = width / frameWidth;
        const int frameRows = (ZelkLogoData::namedResourceListSize + framesPerRow - 1) / framesPerRow;
        return resourceRows * cellHeight + 10 + fontCount * fontRowHeight + 10 + frameRows * frameHeight;
    }

    // Lays each resource into an 8-column grid. Its identifier suffix decides how it is shown: a
    // _png is drawn and sized in pixels, a _svg is drawn and sized by its drawable bounds, and
    // anything else becomes a dark box with its byte count. Fonts and logo frames follow below.
    void drawCatalogue (Graphics& g, Rectangle<int> area)
    {
        g.setColour (Colour (0xff6e6556));
        g.fillRect (area);
        const int cellWidth = area.getWidth() / columns;

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const String id (BinaryData::namedResourceList[i]);
            int size = 0;
            const auto* data = BinaryData::getNamedResource (id.toRawUTF8(), size);
            auto cell = Rectangle<int> (area.getX() + (i % columns) * cellWidth, area.getY() + (i / columns) * cellHeight,
                                        cellWidth, cellHeight)
                            .reduced (6);
            // The bottom 18 px of each cell are kept for the 16 px caption strip taken below.
            const auto picture = cell.withTrimmedBottom (18).toFloat();
            String info;

            if (id.endsWith ("_png"))
            {
                const auto image = EmbeddedArt::image (data, size);
                g.setOpacity (1.0f);
                // Pictures smaller than the cell keep their own size; larger ones shrink to fit.
                g.drawImage (image, picture, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize);
                info = String (image.getWidth()) + "x" + String (image.getHeight());
            }
            else if (id.endsWith ("_svg"))
            {
                const auto drawable = EmbeddedArt::drawable (data, size);

                // An SVG that yields no drawable leaves the cell empty, and its caption shows only
                // the identifier.
                if (drawable != nullptr)
                {
                    drawable->drawWithin (g, picture, RectanglePlacement::centred, 1.0f);
                    const auto bounds = drawable->getDrawableBounds();
                    info = String (bounds.getWidth(), 1) + "x" + String (bounds.getHeight(), 1);
                }
            }
            else
            {
                g.setColour (Colours::black.withAlpha (0.3f));
                g.fillRect (picture);
                info = String (size) + " bytes";
            }

            caption (g, id + "  " + info, cell.removeFromBottom (16), 13.0f);
        }

        // Uses the same row rounding as catalogueHeight plus its 10 px gap, so the font rows start
        // where the height was reserved for them.
        int y = area.getY() + ((BinaryData::namedResourceListSize + columns - 1) / columns) * cellHeight + 10;

        struct Sample
        {
            const char* data;
            int size;
            const char* text;
            float kerning;
        };

        const Sample samples[] = {
            { ZelkFontData::Roboto_Regular_ttf, ZelkFontData::Roboto_Regular_ttfSize, "Opens at fixed size. 14 Nov 2023", 0.05f },
            { ZelkFontData::Roboto_Medium_ttf, ZelkFontData::Roboto_Medium_ttfSize, "New update available", 0.0f },
            { ZelkFontData::Manrope_Medium_ttf, ZelkFontData::Manrope_Medium_ttfSize, "Old Tape Player 01 *", 0.0f },
            { ZelkFontData::HushLabel_Regular_ttf, ZelkFontData::HushLabel_Regular_ttfSize,
              "Instability Warble Width Time Sync Pristine Sway Wonky Loose", -0.25f },
            { ZelkFontData::IBM3270_Regular_ttf, ZelkFontData::IBM3270_Regular_ttfSize, "100 1/16D 2500 -12.5 0123456789", 0.0f },
        };
        // Keeps the sample table and the height reserved by catalogueHeight in step.
        static_assert (std::size (samples) == fontCount);

        for (const auto& sample : samples)
        {
            // Each font comes from its embedded bytes at 26 px, with the sample's own kerning. The
            // drawn line starts with the typeface name reported by the font.
            const auto font = EmbeddedArt::font (sample.data, sample.size).withHeight (26.0f).withExtraKerningFactor (sample.kerning);
            g.setColour (Colour (0xff1c1712));
            g.setFont (font);
            g.drawText (font.getTypefaceName() + "  |  " + sample.text, area.getX() + 12, y, area.getWidth() - 24,
                        fontRowHeight - 2, Justification::centredLeft, true);
            y += fontRowHeight;
        }

        y += 10;
        const auto frames = logoFrames();
        const int perRow = area.getWidth() / frameWidth;
        g.setColour (Colour (0xff1c1712));
        // Fills from the first frame row to the bottom of the area. perRow matches framesPerRow in
        // catalogueHeight, so the frame rows end at that bottom.
        g.fillRect (area.getX(), y, area.getWidth(), area.getBottom() - y);

        for (int i = 0; i < frames.size(); ++i)
        {
            const auto cell = Rectangle<int> (area.getX() + (i % perRow) * frameWidth, y + (i / perRow) * frameHeight,
                                              frameWidth, frameHeight);
            g.setOpacity (1.0f);
            g.drawImage (frames[i], cell.toFloat(), RectanglePlacement::centred);
            g.setColour (Colour (0x80e9dec4));
            g.setFont (Font (11.0f));
            // The frame's position in the sorted list, padded to three digits; for example, 7
            // becomes "007".
            g.drawText (String (i).paddedLeft ('0', 3), cell.reduced (3), Justification::bottomLeft, false);
        }
    }

    // Takes every snapshot in order, printing each caption as progress, then places the pictures
    // above the catalogue on one image.
    Image makeSheet (const File& tool, const File& folder)
    {
        constexpr int gap = 24, captionHeight = 28;
        Array<Image> pictures;
        int index = 0;

        for (const auto& shot : shots)
        {
            std::cout << "contact-sheet: " << shot.caption << std::endl;
            pictures.add (snapshot (tool, folder, shot, index++));
        }

        // The two at the design size one above the other, the two at 100 % side by side below them.
        const int width = jmax (pictures[0].getWidth(), pictures[2].getWidth() + gap + pictures[3].getWidth());
        Array<Rectangle<int>> places;
        int y = 0;

        // Pictures 0 and 1 each get a 28 px caption band above them and a 24 px gap after them.
        for (int i = 0; i < 2; ++i)
        {
            places.add (pictures[i].getBounds().withPosition (0, y + captionHeight));
            y = places[i].getBottom() + gap;
        }

        places.add (pictures[2].getBounds().withPosition (0, y + captionHeight));
        // Picture 3 is aligned to the right edge; in the example above it starts at 1628 − 786 =
        // 842.
        places.add (pictures[3].getBounds().withPosition (width - pictures[3].getWidth(), y + captionHeight));
        // The side-by-side row is as tall as the taller of the two pictures.
        y += captionHeight + jmax (pictures[2].getHeight(), pictures[3].getHeight()) + gap;

        // Height is the picture area plus the catalogue, which drawCatalogue fills exactly.
        Image sheet (Image::ARGB, width, y + catalogueHeight (width), true);
        Graphics g (sheet);
        g.fillAll (Colour (0xff3a342c));

        for (int i = 0; i < pictures.size(); ++i)
        {
            g.drawImageAt (pictures[i], places[i].getX(), places[i].getY());
            // The caption goes in the band reserved above its picture.
            caption (g, shots[i].caption, places[i].withY (places[i].getY() - captionHeight).withHeight (captionHeight));
        }

        drawCatalogue (g, { 0, y, width, catalogueHeight (width) });
        return sheet;
    }

    // getNonexistentChildFile picks a fresh name under the temporary folder. The destructor
    // deletes the folder with every shot and preset written into it.
    struct ScratchFolder
    {
        File folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("hush-contact-sheet", "");
        ScratchFolder() { folder.createDirectory(); }
        ~ScratchFolder() { folder.deleteRecursively(); }
    };
}

int main (int argc, char** argv)
{
    ScopedJuceInitialiser_GUI gui;
    String refusal;
    // Converts the command-line arguments to text, or refuses them and gives the reason; a refusal
    // exits with 2.
    const auto args = ZelkAudio::OutsideText::argumentsAsText (argc, argv, refusal);

    if (! args.has_value())
    {
        std::cerr << "contact-sheet: " << refusal << std::endl;
        return 2;
    }

    const char* const usage = "usage: contact-sheet OUTPUT.png\n"
                              "  the editor as editor-snapshot draws it in several states, and a catalogue of the\n"
                              "  embedded resources, fonts and logo frames\n";

    if (args->contains ("--help"))
    {
        std::cout << usage;
        return 0;
    }

    // Exactly one argument, the output path, is accepted. A relative path is resolved against the
    // current folder.
    if (args->size() != 1)
    {
        std::cerr << usage;
        return 2;
    }

    const auto output = ZelkAudio::OutsideText::currentFolder().getChildFile ((*args)[0]);
    // editor-snapshot must sit in the same folder as this program's executable.
    const auto tool = File::getSpecialLocation (File::currentExecutableFile).getSiblingFile ("editor-snapshot");

    try
    {
        if (! tool.existsAsFile())
            throw Failure { "no editor-snapshot beside this program: " + tool.getFullPathName() };

        // The scratch folder lives only inside the try block, so it is removed before the catch
        // handler prints a failure.
        const ScratchFolder scratch;
        const auto sheet = makeSheet (tool, scratch.folder);

        // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first so
        // that the PNG replaces it.
        output.deleteFile();
        FileOutputStream stream (output);

        if (stream.failedToOpen() || ! PNGImageFormat().writeImageToStream (sheet, stream))
            throw Failure { "cannot write " + output.getFullPathName() };
    }
    catch (const Failure& failure)
    {
        std::cerr << "contact-sheet: " << failure.message << std::endl;
        return 1;
    }

    // On success only the output path is printed, on standard output.
    std::cout << output.getFullPathName() << std::endl;
    return 0;
}
