// The resource stores: identifier lists, blocks against their files, lookup by name, the two documents.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "BinaryData.h"
#include "ResourceFiles.h"
#include "ZelkFontData.h"
#include "ZelkLogoData.h"

#include <set>
#include <string>
#include <vector>

namespace
{
// The product store in its own order: bitmaps, vector art by file name ignoring case, archive, manual.
const std::vector<std::string> productIdentifiers {
    "ZelkIcon512_png", "ZelkIcon1024_png", "BG_png", "Display_BG_png", "Display_Shine_png", "Numberbox_dB_png",
    "NumberBox_LoHiCut_png", "NumberBox_small_png", "NumberBox_TimeSync_png", "ToneControl_BG_png",
    "DisplayBG_SwayMachine_Fallback_svg", "Flutter_BG_svg", "Flutter_Knob_svg", "Flutter_Mask_svg",
    "Flutter_Sign_Off_svg", "Flutter_Sign_On_svg", "Hush_Series_Click_svg", "Hush_Series_Hover_svg",
    "Hush_Series_Normal_svg", "Instability_BG_svg", "Instability_Knob_svg", "Instability_Mask_svg",
    "Intensity_BG_svg", "Intensity_Knob_svg", "Intensity_Mask_svg", "JItter_Click_svg", "Jitter_Hover_svg",
    "Jitter_Normal_svg", "LowCut_BG_svg", "LowCut_Knob_svg", "LowCut_Mask_svg", "Noise_Icon_svg", "Note_Click_svg",
    "Note_Hover_svg", "Note_Normal_svg", "Notification_Bell_svg", "Notification_Bubble_svg",
    "Power_Off_Click_svg", "Power_Off_Hover_svg", "Power_Off_Normal_svg",
    "Power_On_Click_svg", "Power_On_Hover_svg", "Power_On_Normal_svg", "Preset_Off_Click_svg",
    "Preset_Off_Hover_svg", "Preset_Off_Normal_svg", "Preset_On_Click_svg", "Preset_On_Hover_svg",
    "Preset_On_Normal_svg",
    "PresetBar_Close_Hover_svg", "PresetBar_Close_Normal_svg", "PresetBar_Manage_Hover_svg",
    "PresetBar_Manage_Normal_svg", "PresetBar_Next_Hover_svg", "PresetBar_Next_Normal_svg",
    "PresetBar_Next_Pressed_svg", "PresetBar_Previous_Hover_svg", "PresetBar_Previous_Normal_svg",
    "PresetBar_Previous_Pressed_svg", "PresetBar_Redo_Hover_svg", "PresetBar_Redo_Normal_svg",
    "PresetBar_Redo_Pressed_svg", "PresetBar_Save_Hover_svg", "PresetBar_Save_Normal_svg", "PresetBar_Undo_Hover_svg",
    "PresetBar_Undo_Normal_svg", "PresetBar_Undo_Pressed_svg", "PresetBrowser_Folder_Closed_svg",
    "PresetBrowser_Folder_Closed_Hover_svg", "PresetBrowser_Folder_Open_svg", "PresetBrowser_Folder_Open_Hover_svg",
    "PresetBrowser_Preset_svg", "PresetBrowser_Preset_Highlight_svg",
    "Saturate_BG_svg", "Saturate_Icon_svg", "Saturate_Knob_svg", "Saturate_Mask_svg",
    "Saturate_Shine_svg", "Slow_Click_svg", "Slow_Click_1_svg", "Slow_Normal_svg", "Time_Click_svg",
    "Time_Hover_svg", "Time_Normal_svg", "TimeSync_BG_svg", "TimeSync_Knob_svg", "TimeSync_Mask_svg",
    "TimeSync_Shine_svg", "ToneControl_Cover_svg", "Warble_BG_Slider_svg", "Warble_Knob_Slider_svg",
    "Warble_Mask_Slider_svg", "Warble_Sign_Off_svg", "Warble_Sign_On_svg", "Factory_Presets_zip", "Manual_pdf",
};

// Copies the C strings into std::string so the two vectors compare by content rather than by
// pointer.
std::vector<std::string> listOf (const char* const* list, int size)
{
    return std::vector<std::string> (list, list + size);
}

// A file name as a resource identifier: every character that is not a letter or a digit becomes '_'.
std::string identifierFor (const juce::File& f)
{
    // Replaces each byte that is not a letter or digit; for example "Manual.pdf" becomes
    // "Manual_pdf" and "Factory Presets.zip" becomes "Factory_Presets_zip".
    std::string id = f.getFileName().toStdString();
    for (auto& c : id)
        if (! juce::CharacterFunctions::isLetterOrDigit ((juce::juce_wchar) (unsigned char) c))
            c = '_';
    return id;
}

// Computes h = 31 × h + c over the bytes, with unsigned wraparound modulo 2^32; each character
// goes through signed char first, so bytes above 127 add a negative value.
uint32_t nameHash (const char* name)
{
    uint32_t h = 0;
    for (; *name != 0; ++name)
        h = 31u * h + (uint32_t) (int) (signed char) *name;
    return h;
}

// Pairs one embedded store's identifier list, count and lookup with the source file paths it was
// built from, in their given order.
struct Store
{
    const char* name;
    const char* const* identifiers;
    int count;
    // Lookup by name; it returns the block and writes its size through the reference.
    const char* (*lookup) (const char*, int&);
    std::vector<const char*> files;
};

// Builds a fresh list of the three stores on each call, so the tests can loop over them alike.
std::vector<Store> stores()
{
    return {
        { "product", BinaryData::namedResourceList, BinaryData::namedResourceListSize, BinaryData::getNamedResource,
          std::vector<const char*> (std::begin (HUSH_PRODUCT_RESOURCE_FILES), std::end (HUSH_PRODUCT_RESOURCE_FILES)) },
        { "logo", ZelkLogoData::namedResourceList, ZelkLogoData::namedResourceListSize, ZelkLogoData::getNamedResource,
          std::vector<const char*> (std::begin (HUSH_LOGO_RESOURCE_FILES), std::end (HUSH_LOGO_RESOURCE_FILES)) },
        { "fonts", ZelkFontData::namedResourceList, ZelkFontData::namedResourceListSize, ZelkFontData::getNamedResource,
          std::vector<const char*> (std::begin (HUSH_FONT_RESOURCE_FILES), std::end (HUSH_FONT_RESOURCE_FILES)) },
    };
}
} // namespace

TEST (ResourceStores, ProductStoreListsItsIdentifiersInStoreOrder)
{
    ASSERT_EQ (BinaryData::namedResourceListSize, 96);
    // Compares whole vectors, so both the order and the exact spelling of every identifier count,
    // down to names such as "JItter_Click_svg".
    EXPECT_EQ (listOf (BinaryData::namedResourceList, BinaryData::namedResourceListSize), productIdentifiers);
}

TEST (ResourceStores, LogoFrameNamesSortToFrames000To094)
{
    ASSERT_EQ (ZelkLogoData::namedResourceListSize, 95);

    juce::StringArray names;
    for (int i = 0; i < ZelkLogoData::namedResourceListSize; ++i)
        names.add (ZelkLogoData::namedResourceList[i]);
    // Sorting first means the test does not depend on the store's own order; because the numbers
    // are padded to three digits, text order equals number order.
    names.sort (false);

    for (int i = 0; i < 95; ++i)
        EXPECT_EQ (names[i], "zelklogo" + juce::String (i).paddedLeft ('0', 3) + "_png") << "position " << i;
}

// Each block is its file's bytes, unchanged, with a 0 after them that the size leaves out; the store lists
// the files' identifiers in the order the files were given.
TEST (ResourceStores, EveryBlockHoldsItsFileFollowedByAZeroByte)
{
    for (const auto& store : stores())
    {
        SCOPED_TRACE (store.name);
        // Exactly one file for each identifier; otherwise indexing files by i below would go out
        // of step.
        ASSERT_EQ ((size_t) store.count, store.files.size());

        for (int i = 0; i < store.count; ++i)
        {
            const juce::File file (juce::String::fromUTF8 (store.files[(size_t) i]));
            const auto id = identifierFor (file);
            SCOPED_TRACE (id);
            // The identifier at position i must derive from file i, which is what ties the list
            // order to the file order.
            EXPECT_EQ (std::string (store.identifiers[i]), id);

            juce::MemoryBlock expected;
            ASSERT_TRUE (file.loadFileAsData (expected));

            // Starts at -1 so the test shows the lookup really writes the size.
            int size = -1;
            const char* data = store.lookup (id.c_str(), size);
            ASSERT_NE (data, nullptr);
            ASSERT_EQ ((size_t) size, expected.getSize());
            EXPECT_EQ (std::memcmp (data, expected.getData(), expected.getSize()), 0);
            // Reads the byte just past the reported size, where the terminator that the size
            // leaves out must be.
            EXPECT_EQ (data[size], 0);
        }
    }
}

TEST (ResourceStores, DirectReferencesAreTheBlocksTheLookupFinds)
{
    struct Case { const char* id; const char* data; int size; };
    const Case cases[] = {
        { "BG_png", BinaryData::BG_png, BinaryData::BG_pngSize },
        { "ToneControl_Cover_svg", BinaryData::ToneControl_Cover_svg, BinaryData::ToneControl_Cover_svgSize },
        { "Factory_Presets_zip", BinaryData::Factory_Presets_zip, BinaryData::Factory_Presets_zipSize },
        { "Manual_pdf", BinaryData::Manual_pdf, BinaryData::Manual_pdfSize },
    };
    for (const auto& c : cases)
    {
        int size = -1;
        // Compares pointers, not contents: the direct symbol and the lookup must give the very
        // same block.
        EXPECT_EQ (BinaryData::getNamedResource (c.id, size), c.data) << c.id;
        EXPECT_EQ (size, c.size) << c.id;
    }
}

TEST (ResourceStores, NamesOutsideAStoreFindNothing)
{
    // Each entry comes close to a real name but misses it: null, empty, no suffix, wrong case, a
    // trailing space, a dot instead of an underscore, a frame past 094, or a frame number without
    // padding.
    const char* const names[] = { nullptr, "", "BG", "bg_png", "BG_png ", "BG.png", "Manual.pdf",
                                  "zelklogo095_png", "zelklogo94_png", "ZELKLOGO000_PNG" };
    for (const auto& store : stores())
        for (auto* n : names)
        {
            // Seeded with 123 so a miss is seen to reset the size to 0.
            int size = 123;
            EXPECT_EQ (store.lookup (n, size), nullptr) << store.name << ": " << (n == nullptr ? "(null)" : n);
            EXPECT_EQ (size, 0);
        }

    int size = 0;
    // Reuses size without reseeding, since only the returned pointer is checked here.
    EXPECT_EQ (ZelkLogoData::getNamedResource ("BG_png", size), nullptr) << "the logo store holds only frames";
    EXPECT_EQ (BinaryData::getNamedResource ("zelklogo000_png", size), nullptr) << "frames live in the logo store";
}

// The lookup compares the 31-based hash of the name, not the name itself: "BG_png" hashes to 0x74b53f2f,
// and another name with that hash finds the same block.
TEST (ResourceStores, LookupGoesByTheNameHashAlone)
{
    EXPECT_EQ (nameHash ("BG_png"), 0x74b53f2fu);

    // Raising the fifth character by 1 adds 31 to the running hash before its last step, and
    // lowering the last character by 31 takes it back: 31(x + 1) + (y − 31) = 31x + y.
    const char twin[] = { 'B', 'G', '_', 'p', (char) ('n' + 1), (char) ('g' - 31), 0 };
    ASSERT_EQ (nameHash (twin), nameHash ("BG_png"));

    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource (twin, size), BinaryData::BG_png);
    EXPECT_EQ (size, BinaryData::BG_pngSize);

    // Within each store every identifier must hash differently, or a lookup by one name could
    // return another's block.
    for (const auto& store : stores())
    {
        std::set<uint32_t> hashes;
        for (int i = 0; i < store.count; ++i)
            hashes.insert (nameHash (store.identifiers[i]));
        EXPECT_EQ (hashes.size(), (size_t) store.count) << store.name << " has two identifiers with one hash";
    }
}

TEST (ResourceStores, ManualIsAPdfDocument)
{
    // The first 8 bytes hold the PDF header.
    const juce::String head (BinaryData::Manual_pdf, 8);
    EXPECT_TRUE (head.startsWith ("%PDF-1.")) << head;

    // The end-of-file marker must fall within the last 16 bytes.
    const juce::String tail (BinaryData::Manual_pdf + BinaryData::Manual_pdfSize - 16, 16);
    EXPECT_TRUE (tail.contains ("%%EOF")) << tail;
}

TEST (ResourceStores, FactoryPresetsArchiveOpensAsAZipOfThePresetsFolder)
{
    // false keeps the stream reading the embedded block in place instead of taking a copy.
    juce::MemoryInputStream in (BinaryData::Factory_Presets_zip, (size_t) BinaryData::Factory_Presets_zipSize, false);
    juce::ZipFile zip (in);
    ASSERT_GT (zip.getNumEntries(), 0);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto name = zip.getEntry (i)->filename;
        // Every entry must sit under the presets folder, and none may come from a "__MACOSX"
        // folder.
        EXPECT_TRUE (name.startsWith ("Factory Presets/")) << name;
        EXPECT_FALSE (name.contains ("__MACOSX")) << name;
    }
}
