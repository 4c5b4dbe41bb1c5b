// The session state: what a host saves and restores, what a preset load passes through, and what a corrupt or
// hostile chunk must never do. No test here runs the message loop: hosts save and restore without one.

#include "engine/HushSwayMachineAudioProcessor.h"
#include "engine/StateStream.h"
#include "engine/bridge/GenWrapper.h"
#include "presets/ZelkPresets.h"
#include "support/NotUtf8Names.h"
#include "support/ParameterAccess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace
{
    using hush::test::get;
    using hush::test::parameter;
    using hush::test::set;
    using hush::test::textsNotUtf8;

    using Values = std::map<juce::String, float>;

    // A legal value other than the default for every host parameter.
    const Values sessionValues = {
        { "instabilitytype", 1 },   { "tapefluttertype", 3 },  { "bright", 37 },        { "dark", 12 },
        { "flutterspeedsync", 3 },  { "flutterspeedtime", 250 }, { "flutter", 64 },     { "instability", 5 },
        { "intensity", 71 },        { "noise", 9 },            { "saturate", 88 },      { "volume", -0.8f },
        { "warblespeedsync", 20 },  { "warblespeedtime", 4321 }, { "warblewidth", 42 }, { "warble", 77 },
        { "width", 150 },           { "fluttertimemode", 1 },  { "tonecontrol", 0 },    { "warbletimemode", 1 },
    };

    // Writes a tree with JUCE's binary writer, the same format that the tests read back from
    // getStateInformation with readFromData.
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream stream (block, false);
        tree.writeToStream (stream);
        stream.flush();
        return block;
    }

    // Builds a PARAMS node with one PARAM child per entry, each holding an id and a value. Because
    // std::map keeps its keys in order, the children come out sorted by id.
    juce::ValueTree paramsTree (const Values& values)
    {
        juce::ValueTree params ("PARAMS");

        for (const auto& [id, value] : values)
            params.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

        return params;
    }

    juce::ValueTree propertiesTree (const juce::String& presetPath, bool modified)
    {
        return juce::ValueTree ("ZelkyProperties", { { "currentlySelectedPreset", presetPath },
                                                     { "currentlySelectedPresetModified", modified } });
    }

    // A ZelkyParamTree root with the properties node first and PARAMS second, the order a save
    // produces, as EveryValueSurvives checks.
    juce::ValueTree sessionTree (const juce::ValueTree& params, const juce::String& presetPath = {},
                                 bool modified = false)
    {
        juce::ValueTree root ("ZelkyParamTree");
        root.appendChild (propertiesTree (presetPath, modified), nullptr);
        root.appendChild (params, nullptr);
        return root;
    }

    // One tree level with no properties and one child, repeated: JUCE's reader recurses once per level.
    juce::MemoryBlock nestedChildren (size_t totalBytes)
    {
        const char level[] = { 'A', 0, 0, 1, 1 };
        // Integer division drops any remainder: a budget of 1 << 20 bytes gives 209715 levels and
        // 1048575 bytes.
        const size_t levels = totalBytes / sizeof (level);

        // Sized once: JUCE's MemoryBlock grows to the exact size on every append, and under AddressSanitizer every
        // such reallocation copies the whole block, which made building this megabyte take minutes.
        juce::MemoryBlock block (levels * sizeof (level));

        // copyFrom writes each level at its own offset into the block sized above, so the loop
        // never reallocates.
        for (size_t i = 0; i < levels; ++i)
            block.copyFrom (level, (int) (i * sizeof (level)), sizeof (level));

        return block;
    }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
        {
            // Going through unsigned char lets values from 128 to 255 become that byte, whether
            // char is signed or not.
            const auto byte = (char) (unsigned char) v;
            block.append (&byte, 1);
        }
        return block;
    }

    // A tree as JUCE writes it, with every stand-in replaced by bytes JUCE would never write.
    juce::MemoryBlock bytesOf (const juce::ValueTree& tree, const std::string& standIn, const std::string& text)
    {
        const auto written = bytesOf (tree);
        // Writes the tree, then replaces each occurrence of the given ASCII text in the written
        // bytes with the given bytes. This puts content into a stream that JUCE's writer would not
        // produce. An empty result is reported as the text not having been found.
        const auto replaced = hush::test::withStandInReplaced (
            std::string (static_cast<const char*> (written.getData()), written.getSize()), standIn, text);
        EXPECT_FALSE (replaced.empty()) << "the stand-in " << standIn << " is in the tree";
        return juce::MemoryBlock (replaced.data(), replaced.size());
    }

    juce::MemoryBlock concat (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        // Copies a and appends b; the tests use it to place trailing bytes after a complete tree.
        auto result = a;
        result.append (b.getData(), b.getSize());
        return result;
    }

    // Each test gets a new processor and a folder for preset files. The folder is created at a
    // temporary file's path in SetUp and deleted with everything in it in TearDown.
    struct StateFixture : ::testing::Test
    {
        HushSwayMachineAudioProcessor processor;
        juce::TemporaryFile folderName;
        juce::File folder;

        void SetUp() override
        {
            folder = folderName.getFile();
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // A value as the parameter stores it, on its step grid.
        static float snapped (juce::AudioProcessor& p, const juce::String& id, float value)
        {
            auto& param = parameter (p, id);
            // Sends the value through the normalised range and back, so the expectation matches
            // what the parameter stores after snapping to its steps. Comparing a parameter to the
            // raw value would fail whenever that value lies off the grid.
            return param.convertFrom0to1 (param.convertTo0to1 (value));
        }

        static void setAll (juce::AudioProcessor& p, const Values& values)
        {
            for (const auto& [id, value] : values)
                set (p, id, value);
        }

        static juce::MemoryBlock save (juce::AudioProcessor& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        }

        static void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
        {
            p.setStateInformation (block.getData(), (int) block.getSize());
        }

        // Every host parameter has reached its kernel parameter, and nothing in the kernel is NaN or infinite.
        static void expectKernelFollowsParameters (HushSwayMachineAudioProcessor& p)
        {
            const auto& wrapper = p.getGenWrapper();

            // ids and kernelIndices are parallel lists. For each host parameter, the kernel value
            // at its mapped index must equal the host value as a double.
            for (int k = 0; k < wrapper.getParameterList().ids.size(); ++k)
            {
                const auto& id = wrapper.getParameterList().ids[k];
                EXPECT_EQ (wrapper.getKernelParameter (wrapper.getParameterList().kernelIndices[k]), (double) get (p, id)) << id;
            }

            // Every kernel slot, whether a host parameter maps to it or not, must hold a finite
            // number.
            for (int i = 0; i < GenState::kNumParams; ++i)
                EXPECT_TRUE (std::isfinite (wrapper.getKernelParameter (i))) << "kernel parameter " << i;
        }

        juce::String presetExtension() const { return processor.presets->presetExtension; }

        static void writeText (const juce::File& file, const juce::String& text)
        {
            // Writes raw UTF-8 text rather than XML, so a test can make files that are not
            // presets, or files of an exact size.
            ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        juce::File writePreset (const juce::String& fileName, const juce::ValueTree& tree)
        {
            auto file = folder.getChildFile (fileName);
            // Writes the tree as XML, the form the preset tests give a preset file.
            EXPECT_TRUE (tree.createXml()->writeTo (file));
            return file;
        }
    };
}

//==============================================================================
TEST (StateStream, AcceptsWhatJucesWriterProduces)
{
    juce::MemoryBlock binary;
    // 300 zero bytes, used as a binary property value.
    binary.setSize (300, true);

    // One property of each kind of value JUCE writes: integers, a 64-bit integer, booleans, a
    // double, multibyte UTF-8 text, an empty text, binary data, void, undefined and nested arrays.
    // A child is added too, so the check meets every value type it must accept.
    juce::ValueTree everyKind ("Kinds", {
        { "int", 42 }, { "negative", -7 }, { "int64", (juce::int64) 1 << 40 }, { "yes", true }, { "no", false },
        { "double", 0.25 }, { "text", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x88\x9e")) },
        { "emoji", juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5")) }, { "empty", juce::String() },
        { "binary", binary }, { "void", juce::var() }, { "undefined", juce::var::undefined() },
        { "array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0, juce::var() } } },
    });
    everyKind.appendChild (juce::ValueTree ("Child"), nullptr);

    HushSwayMachineAudioProcessor processor;
    juce::MemoryBlock session;
    processor.getStateInformation (session);

    // The last entry shows that the check judges the tree alone and accepts bytes that follow it.
    const std::pair<const char*, juce::MemoryBlock> accepted[] = {
        { "a saved session", session },
        { "a bare parameter tree", bytesOf (paramsTree (sessionValues)) },
        { "every kind of value", bytesOf (everyKind) },
        { "a tree followed by other bytes", concat (session, bytes ({ 0, 1, 2, 255 })) },
    };

    for (const auto& [what, block] : accepted)
        EXPECT_EQ (StateStream::check (block.getData(), block.getSize()), StateStream::Verdict::ok) << what;
}

TEST (StateStream, RefusesCorruptAndHostileStreams)
{
    using V = StateStream::Verdict;

    const auto session = bytesOf (sessionTree (paramsTree (sessionValues)));
    // Forty arrays nested around one integer, to pass the nesting limit through values rather than
    // children.
    const auto deepArrays = [] {
        juce::var value (1);
        for (int i = 0; i < 40; ++i)
            value = juce::Array<juce::var> { value };
        return bytesOf (juce::ValueTree ("T", { { "v", value } }));
    }();
    // 5000 empty children on one root, to pass the item limit with no depth at all.
    const auto manyChildren = [] {
        juce::ValueTree root ("T");
        for (int i = 0; i < 5000; ++i)
            root.appendChild (juce::ValueTree ("C"), nullptr);
        return bytesOf (root);
    }();

    // A 3 MB zeroed blob property, so the stream is refused for its size alone.
    const auto bigTree = [] {
        juce::MemoryBlock blob (3 * 1024 * 1024, true);
        return bytesOf (juce::ValueTree ("T", { { "blob", blob } }));
    }();

    struct Case { const char* what; juce::MemoryBlock block; V verdict; };
    // Each row is a stream and the verdict StateStream::check must return for it. The first string
    // says what the stream is built to hold.
    const Case cases[] = {
        { "no bytes",                     {},                                                            V::empty },
        { "an empty type name",           bytes ({ 0, 0, 0 }),                                           V::empty },
        { "2^31-1 properties in 7 bytes", bytes ({ 'A', 0, 4, 255, 255, 255, 127 }),                     V::badCount },
        { "2^31-1 children",              bytes ({ 'A', 0, 0, 4, 255, 255, 255, 127 }),                  V::badCount },
        { "more children than bytes",     bytes ({ 'A', 0, 0, 1, 9, 'B', 0, 0, 0 }),                     V::badCount },
        { "a negative count",             bytes ({ 'A', 0, 0x81, 1, 0 }),                                V::badCount },
        { "a count of five bytes",        bytes ({ 'A', 0, 5, 1, 0, 0, 0, 0, 0 }),                       V::badCount },
        { "a count above 2^31-1",         bytes ({ 'A', 0, 4, 255, 255, 255, 255 }),                     V::badCount },
        { "binary of 2^31-1 bytes",       bytes ({ 'A', 0, 1, 1, 'p', 0, 4, 255, 255, 255, 127, 8, 0 }), V::badCount },
        { "an int of the wrong size",     bytes ({ 'A', 0, 1, 1, 'p', 0, 1, 3, 1, 1, 0, 0 }),            V::badValue },
        { "an array of the wrong size",   bytes ({ 'A', 0, 1, 1, 'p', 0, 1, 5, 7, 1, 1, 0, 0, 0 }),      V::badValue },
        { "an unterminated type name",    bytes ({ 'A', 'B' }),                                          V::truncated },
        { "an empty property name",       bytes ({ 'A', 0, 1, 1, 0, 0, 0 }),                             V::badName },
        { "an empty child type",          bytes ({ 'A', 0, 0, 1, 1, 0, 0, 0 }),                          V::badName },
        { "a property given twice",       bytes ({ 'A', 0, 1, 2, 'p', 0, 1, 1, 8, 'p', 0, 1, 1, 8, 0 }), V::badName },
        { "a type that is not UTF-8",     bytes ({ 'A', 0xc3, 0x28, 0, 0, 0 }),                          V::badName },
        { "a text that is not UTF-8",     bytes ({ 'A', 0, 1, 1, 'p', 0, 1, 3, 5, 0xff, 0, 0 }),         V::badName },
        { "1 MB of nested children",      nestedChildren (1 << 20),                                      V::tooDeep },
        { "value arrays nested 40 deep",  deepArrays,                                                    V::tooDeep },
        { "5000 children",                manyChildren,                                                  V::tooManyItems },
        { "3 MB",                         bigTree,                                                       V::tooLarge },
    };

    // On a mismatch, the message also prints describe() for the verdict the check gave.
    for (const auto& c : cases)
        EXPECT_EQ (StateStream::check (c.block.getData(), c.block.getSize()), c.verdict)
            << c.what << ": " << StateStream::describe (StateStream::check (c.block.getData(), c.block.getSize()));

    // JUCE's reader keeps whatever part of a cut-off stream it managed to read; every cut must be refused.
    for (size_t length = 1; length < session.getSize(); ++length)
        ASSERT_NE (StateStream::check (session.getData(), length), V::ok) << "cut after " << length << " bytes";
}

TEST (StateStream, AReadableCopyLeavesOutOnlyTheTextThatIsNotUtf8)
{
    using V = StateStream::Verdict;

    const std::string surrogate ("\xed\xa0\x80");
    const juce::String standIn ("~~~");
    // A tree can have only one parent.
    auto leaf = [] { return juce::ValueTree ("Leaf", { { "n", 1 } }); };
    using Array = juce::Array<juce::var>;

    // Each tree as written, with the stand-in for the surrogate, and as the copy must read.
    struct Case { const char* what; juce::ValueTree written, readable; };
    // Each case pairs the tree as written with the tree the copy must read back. A text value
    // becomes empty in place, and so does a text inside an array, at any depth. A property whose
    // name is refused is dropped, and so is a child whose type is refused, with everything it
    // holds. The rest of the tree stays.
    const Case cases[] = {
        { "a text value becomes empty",
          juce::ValueTree ("T", { { "a", 1 }, { "text", standIn }, { "b", "kept" } }, { leaf() }),
          juce::ValueTree ("T", { { "a", 1 }, { "text", "" }, { "b", "kept" } }, { leaf() }) },
        { "texts inside nested arrays become empty, and the arrays shrink",
          juce::ValueTree ("T", { { "list", Array { 1, standIn, Array { standIn, 2.5 } } }, { "b", "kept" } }),
          juce::ValueTree ("T", { { "list", Array { 1, juce::String(), Array { juce::String(), 2.5 } } }, { "b", "kept" } }) },
        { "a property with such a name is left out",
          juce::ValueTree ("T", { { "a", 1 }, { standIn, "its value" }, { "b", "kept" } }, { leaf() }),
          juce::ValueTree ("T", { { "a", 1 }, { "b", "kept" } }, { leaf() }) },
        { "a child of such a type is left out with all it holds",
          juce::ValueTree ("T", {}, { leaf(), juce::ValueTree (standIn, { { "x", "gone" } }, { leaf() }), juce::ValueTree ("After") }),
          juce::ValueTree ("T", {}, { leaf(), juce::ValueTree ("After") }) },
        { "the only property and the only child of a grandchild",
          juce::ValueTree ("T", {}, { juce::ValueTree ("C", {}, { juce::ValueTree ("G", { { standIn, 1 } }, { juce::ValueTree (standIn) }) }) }),
          juce::ValueTree ("T", {}, { juce::ValueTree ("C", {}, { juce::ValueTree ("G") }) }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The tree is written with the ASCII text ~~~, whose bytes are then replaced by surrogate.
        // The strict check refuses the result as badName.
        const auto block = bytesOf (c.written, standIn.toStdString(), surrogate);
        ASSERT_EQ (StateStream::check (block.getData(), block.getSize()), V::badName) << "the strict check refuses it";

        std::vector<std::uint8_t> readable;
        ASSERT_EQ (StateStream::readableCopy (block.getData(), block.getSize(), readable), V::ok);
        // The copy must itself pass the strict check before JUCE reads it and compares it with the
        // expected tree.
        EXPECT_EQ (StateStream::check (readable.data(), readable.size()), V::ok);

        const auto tree = juce::ValueTree::readFromData (readable.data(), readable.size());
        EXPECT_TRUE (tree.isEquivalentTo (c.readable)) << tree.toXmlString();
    }

    // A root of such a type leaves nothing to read; the other faults of a stream still refuse it.
    std::vector<std::uint8_t> readable { 1, 2, 3 };
    const auto badRoot = bytesOf (juce::ValueTree (standIn, { { "a", 1 } }), standIn.toStdString(), surrogate);
    // When the root's own type is refused, nothing is left to read: the verdict is badName and the
    // output is cleared.
    EXPECT_EQ (StateStream::readableCopy (badRoot.getData(), badRoot.getSize(), readable), V::badName);
    EXPECT_TRUE (readable.empty());

    const auto twice = bytes ({ 'A', 0, 1, 2, 'p', 0, 1, 1, 8, 'p', 0, 1, 1, 8, 0 });
    // A property given twice is refused even by readableCopy, because it is not text that can be
    // dropped.
    EXPECT_EQ (StateStream::readableCopy (twice.getData(), twice.getSize(), readable), V::badName);

    // A stream holding only UTF-8 is read as it stands, without what follows the tree.
    HushSwayMachineAudioProcessor processor;
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    const auto followed = concat (session, bytes ({ 0, 1, 2, 255 }));

    // With only valid UTF-8, the copy is the session's bytes exactly, and the four bytes after the
    // tree are left out.
    ASSERT_EQ (StateStream::readableCopy (followed.getData(), followed.getSize(), readable), V::ok);
    EXPECT_EQ (juce::MemoryBlock (readable.data(), readable.size()), session);
}

//==============================================================================
TEST_F (StateFixture, EveryValueSurvivesASaveAndARestoreInANewProcessor)
{
    setAll (processor, sessionValues);

    // Saved at once, before the parameter state's timer could copy anything into its tree.
    juce::MemoryBlock saved;
    // Ten bytes go in first to show that getStateInformation appends to the block and leaves what
    // was already there.
    saved.append ("0123456789", 10);
    processor.getStateInformation (saved);

    ASSERT_EQ (juce::String::createStringFromData (saved.getData(), 10), "0123456789") << "the bytes before stay";
    const auto tree = juce::ValueTree::readFromData (saved.begin() + 10, saved.getSize() - 10);
    ASSERT_TRUE (tree.hasType ("ZelkyParamTree"));
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_TRUE (tree.getChild (0).hasType ("ZelkyProperties"));
    EXPECT_TRUE (tree.getChild (1).hasType ("PARAMS"));
    // Twenty PARAM children: one for each entry of sessionValues.
    EXPECT_EQ (tree.getChild (1).getNumChildren(), 20);

    HushSwayMachineAudioProcessor restored;
    // Restores only the appended part into a separate processor, so nothing can carry over in
    // memory from the one that saved.
    restored.setStateInformation (saved.begin() + 10, (int) saved.getSize() - 10);

    for (const auto& [id, value] : sessionValues)
        EXPECT_EQ (get (restored, id), snapped (restored, id, value)) << id;

    expectKernelFollowsParameters (restored);
}

TEST_F (StateFixture, BadChunksChangeNothing)
{
    setAll (processor, sessionValues);
    // The reference save: every bad chunk below must leave the processor saving these bytes
    // exactly.
    const auto before = save (processor);

    // A preset that a chunk might try to load.
    auto presetValues = sessionValues;
    // The preset's volume differs from the session's, so loading it from any chunk would change
    // the next save.
    presetValues["volume"] = 12.0f;
    const auto otherPreset = writePreset ("Other" + presetExtension(), paramsTree (presetValues));

    // A fixed seed, so the random chunks are the same on every run.
    juce::Random random (20240607);
    auto randomBytes = [&random] (int size)
    {
        juce::MemoryBlock block ((size_t) size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    };

    // Variations of the saved session itself, so that a chunk that is rightly ignored leaves identical bytes.
    const auto savedTree = juce::ValueTree::readFromData (before.getData(), before.getSize());
    ASSERT_TRUE (savedTree.isValid());

    // Copies the saved session and gives every PARAM the same value. This is how NaN, and the text
    // "nan", are put in place of every number.
    auto everyValue = [&savedTree] (const juce::var& value)
    {
        auto session = savedTree.createCopy();
        for (auto child : session.getChildWithName ("PARAMS"))
            child.setProperty ("value", value, nullptr);
        return session;
    };

    // A root of another type holding parameter children, which the restore must not treat as a
    // session or as a parameter tree.
    juce::ValueTree foreignTree ("SomethingElse");
    foreignTree.copyPropertiesAndChildrenFrom (paramsTree (presetValues), nullptr);

    auto tooLarge = savedTree.createCopy();
    // A saved session made too large for the stream check by a 3 MB blob on PARAMS.
    tooLarge.getChildWithName ("PARAMS").setProperty ("blob", juce::MemoryBlock (3 << 20, true), nullptr);

    auto twoProperties = savedTree.createCopy();
    // A second properties node inserted right after the first, naming the preset written above. It
    // must not lead to that preset being loaded.
    twoProperties.addChild (propertiesTree (otherPreset.getFullPathName(), false), 1, nullptr);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", {} },
        { "one zero byte", bytes ({ 0 }) },
        { "random bytes (16)", randomBytes (16) },
        { "random bytes (4096)", randomBytes (4096) },
        { "random bytes after a type name", concat (bytes ({ 'P', 'A', 'R', 'A', 'M', 'S', 0 }), randomBytes (512)) },
        { "a session cut in half", [&] { auto b = before; b.setSize (b.getSize() / 2); return b; }() },
        { "a session without its last byte", [&] { auto b = before; b.setSize (b.getSize() - 1); return b; }() },
        { "the count bomb", bytes ({ 'A', 0, 4, 255, 255, 255, 127 }) },
        { "the depth bomb", nestedChildren (1 << 20) },
        { "a session of 3 MB", bytesOf (tooLarge) },
        { "a foreign root", bytesOf (foreignTree) },
        { "a session of NaN values", bytesOf (everyValue (std::numeric_limits<double>::quiet_NaN())) },
        { "a bare tree of \"nan\" texts", bytesOf (everyValue ("nan").getChildWithName ("PARAMS")) },
        { "a second ZelkyProperties naming a preset", bytesOf (twoProperties) },
    };

    for (const auto& [what, block] : cases)
    {
        SCOPED_TRACE (what);
        restore (processor, block);

        // All cases restore into the same processor, so a change left by one case would also show
        // in the cases after it.
        EXPECT_EQ (save (processor), before);
        // No chunk may leave a preset selected.
        EXPECT_EQ (processor.presets->getCurrentPresetFile(), juce::File());
        expectKernelFollowsParameters (processor);
    }
}

TEST_F (StateFixture, WhatARestoreAcceptsCanBeSavedAndRestoredAgain)
{
    setAll (processor, sessionValues);
    const auto before = save (processor);

    // A parameter tree is saved again one level down with more beside it, so one that only just passes the
    // stream check on its own could never come back from the next save.
    auto withExtra = [] (std::function<void (juce::ValueTree&)> add)
    {
        auto params = paramsTree (sessionValues);
        add (params);
        return params;
    };
    auto junkChildren = [] (int count) { return [count] (juce::ValueTree& t) {
        for (int i = 0; i < count; ++i)
            t.appendChild (juce::ValueTree ("Junk"), nullptr);
    }; };

    // A full parameter tree with 4000 empty Junk children added to it.
    const auto nearItemLimit = withExtra (junkChildren (4000));
    // Thirty-one Junk nodes nested in a chain under the parameter tree.
    const auto nearDepthLimit = withExtra ([] (juce::ValueTree& t) {
        juce::ValueTree deepest ("Junk");
        for (int level = 0; level < 30; ++level)
            deepest = juce::ValueTree ("Junk", {}, { deepest });
        t.appendChild (deepest, nullptr);
    });
    const auto nearSizeLimit = withExtra ([] (juce::ValueTree& t) {
        // A blob 2048 bytes short of 2 MiB.
        t.setProperty ("blob", juce::MemoryBlock (2 * 1024 * 1024 - 2048, true), nullptr);
    });

    for (const auto* tree : { &nearItemLimit, &nearDepthLimit, &nearSizeLimit })
    {
        const auto block = bytesOf (*tree);
        // Each of these trees passes the stream check on its own.
        ASSERT_EQ (StateStream::check (block.getData(), block.getSize()), StateStream::Verdict::ok);

        for (const auto& chunk : { block, bytesOf (sessionTree (*tree)) })
        {
            // Restored bare and wrapped in a session, each must leave the save unchanged. This is
            // because the next save would nest the tree one level deeper, with a properties node
            // beside it.
            restore (processor, chunk);
            EXPECT_EQ (save (processor), before);
        }
    }

    // Well within the limits: restored, and its save restores as well.
    restore (processor, bytesOf (withExtra (junkChildren (3900))));
    const auto saved = save (processor);
    EXPECT_NE (saved, before);
    EXPECT_EQ (StateStream::check (saved.getData(), saved.getSize()), StateStream::Verdict::ok);
}

TEST_F (StateFixture, NonFiniteValuesKeepTheCurrentValueWhileTheRestIsRestored)
{
    setAll (processor, sessionValues);

    auto values = sessionValues;
    // instability and warble get new values, set below only as text, so the test can show that
    // text holding a number is read as that number.
    values["instability"] = 60;
    values["warble"] = 10;
    auto params = paramsTree (values);

    const std::pair<const char*, juce::var> bad[] = {
        { "volume", std::numeric_limits<double>::quiet_NaN() },
        { "width", std::numeric_limits<double>::infinity() },
        { "bright", -std::numeric_limits<double>::infinity() },
        { "dark", 1.0e39 },  // finite as a double, infinite as the parameter's float
        { "noise", "nan" },
        { "saturate", "-inf" },
        { "flutterspeedtime", "1e0006148914691" },  // an exponent past what an int holds
        { "warblespeedtime", "not a number" },
        // Only the whole text is one number; a reader that stops at the first stranger reads 12, 1 and -5.
        { "intensity", "12 dB" },
        { "flutter", "1,5e2" },
        { "warblewidth", "+-5" },
        { "tapefluttertype", "2x" },
    };
    // Replaces each listed parameter's value with a non-finite number, or with text that is not
    // one whole number.
    for (const auto& [id, value] : bad)
        params.getChildWithProperty ("id", id).setProperty ("value", value, nullptr);

    // A number saved as text is still a number.
    params.getChildWithProperty ("id", "warble").setProperty ("value", " +10", nullptr);
    params.getChildWithProperty ("id", "instability").setProperty ("value", "\t6.0e1 ", nullptr);

    restore (processor, bytesOf (sessionTree (params)));

    EXPECT_EQ (get (processor, "instability"), 60.0f);
    EXPECT_EQ (get (processor, "warble"), 10.0f);

    // Each bad entry leaves its parameter at the value it held before the restore, snapped to its
    // grid, while the other values are restored.
    for (const auto& [id, value] : bad)
        EXPECT_EQ (get (processor, id), snapped (processor, id, sessionValues.at (id))) << id;

    expectKernelFollowsParameters (processor);

    // A preset file holds its values as text.
    auto presetValues = sessionValues;
    presetValues["intensity"] = 20;
    auto presetParams = paramsTree (presetValues);
    presetParams.getChildWithProperty ("id", "flutter").setProperty ("value", "nan", nullptr);
    const auto preset = writePreset ("Broken" + presetExtension(), presetParams);
    ASSERT_TRUE (preset.loadFileAsString().contains ("value=\"nan\""));

    // Loading a preset whose flutter value is the text "nan" applies intensity 20 from the file,
    // and flutter keeps the value it already had.
    processor.presets->loadCurrentStateFromPreset (preset, true);

    EXPECT_EQ (get (processor, "intensity"), 20.0f);
    EXPECT_EQ (get (processor, "flutter"), sessionValues.at ("flutter"));
    expectKernelFollowsParameters (processor);

    // Nothing non-finite is saved either.
    const auto saved = save (processor);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    // Every saved value must read back as a finite float.
    for (const auto& param : tree.getChildWithName ("PARAMS"))
        EXPECT_TRUE (std::isfinite ((float) param.getProperty ("value"))) << param.getProperty ("id").toString();
}

TEST_F (StateFixture, APresetPathThatIsNotUtf8NamesNoPresetAndEveryValueIsRestored)
{
    // Restored as the same session with no preset named: the same values, the same flag and the same save.
    HushSwayMachineAudioProcessor plain;
    // The reference: the same values and the modified flag, with no preset path given. Its save is
    // what every case below must match.
    restore (plain, bytesOf (sessionTree (paramsTree (sessionValues), {}, true)));
    const auto plainSave = save (plain);

    for (const auto& [what, text] : textsNotUtf8)
    {
        SCOPED_TRACE (what);
        // A run of '~' exactly as long as the replacement bytes, so the swap cannot change any
        // length the stream records.
        const std::string standIn (text.size(), '~');
        const auto path = folder.getFullPathName() + "/" + juce::String (standIn) + presetExtension();

        HushSwayMachineAudioProcessor restored;
        restore (restored, bytesOf (sessionTree (paramsTree (sessionValues), path, true), standIn, text));

        for (const auto& [id, value] : sessionValues)
            EXPECT_EQ (get (restored, id), snapped (restored, id, value)) << id;

        // The path is dropped as a whole: no preset is selected, and the save equals the reference
        // save.
        EXPECT_EQ (restored.presets->getCurrentPresetFile(), juce::File());
        EXPECT_EQ (save (restored), plainSave);
        expectKernelFollowsParameters (restored);
    }
}

TEST_F (StateFixture, EachTextThatIsNotUtf8IsDroppedOnItsOwnAndTheRestRestored)
{
    // A preset that holds only noise and volume. A session names it by a path that is valid UTF-8.
    const auto preset = writePreset ("Loud Tape" + presetExtension(), paramsTree ({ { "noise", 33 }, { "volume", 6 } }));

    auto values = sessionValues;
    values["width"] = 80.0f;

    const std::string aboveTheLastCodePoint ("\xf4\x90\x80\x80");
    const juce::String standIn ("~~~~");

    // A session that names a sound preset; its texts that are not UTF-8 are a value saved as text, a parameter ID,
    // and the name of a property and of a child that the restore does not know.
    auto session = [&] (const juce::String& text, bool withUnknownEntries)
    {
        auto params = paramsTree (values);
        // The volume value and width's id both become the given text.
        params.getChildWithProperty ("id", "volume").setProperty ("value", text, nullptr);
        params.getChildWithProperty ("id", "width").setProperty ("id", text, nullptr);

        auto root = sessionTree (params, preset.getFullPathName(), true);

        if (withUnknownEntries)
        {
            // Entries the restore does not know: an extra property on the properties node, and an
            // extra child of the root, both named by the text.
            root.getChildWithName ("ZelkyProperties").setProperty (standIn, "unknown", nullptr);
            root.appendChild (juce::ValueTree (standIn, { { "value", 1 } }), nullptr);
        }

        return root;
    };

    HushSwayMachineAudioProcessor withBadTexts, withTextsDropped;

    // Both processors start with volume at -12, so a volume whose text is dropped shows up as -12
    // still being there.
    for (auto* p : { &withBadTexts, &withTextsDropped })
        set (*p, "volume", -12.0f);

    // The first processor gets the bytes in aboveTheLastCodePoint in place of each "~~~~". The
    // second gets the same session, with those two texts left empty and without the unknown
    // entries. The two must end up the same.
    restore (withBadTexts, bytesOf (session (standIn, true), standIn.toStdString(), aboveTheLastCodePoint));
    restore (withTextsDropped, bytesOf (session ({}, false)));

    // The preset path is valid, so the preset still loads and the session's modified flag comes
    // back.
    EXPECT_EQ (withBadTexts.presets->getCurrentPresetFile(), preset) << "a sound preset path still loads";
    EXPECT_TRUE (withBadTexts.presets->currentPresetModified.load());
    EXPECT_EQ (get (withBadTexts, "volume"), -12.0f) << "a value without its text keeps the value it had";

    // width is skipped: its PARAM no longer carries width's id, so it names no parameter.
    for (const auto& [id, value] : values)
        if (id != "volume" && id != "width")
            EXPECT_EQ (get (withBadTexts, id), snapped (withBadTexts, id, value)) << id;

    for (const auto& [id, value] : values)
        EXPECT_EQ (get (withBadTexts, id), get (withTextsDropped, id)) << id;

    EXPECT_EQ (save (withBadTexts), save (withTextsDropped));
    expectKernelFollowsParameters (withBadTexts);
}

TEST_F (StateFixture, BareParameterTreeReplacesTheParameterStateAsAWhole)
{
    auto factory = sessionValues;
    // noise is left out of the tree while the processor holds 55 for it.
    factory.erase ("noise");
    set (processor, "noise", 55);

    restore (processor, bytesOf (paramsTree (factory)));

    for (const auto& [id, value] : factory)
        EXPECT_EQ (get (processor, id), snapped (processor, id, value)) << id;

    // A bare PARAMS tree replaces the whole parameter state, so a parameter it leaves out goes
    // back to its default, which for noise the test expects to be 0.
    EXPECT_EQ (get (processor, "noise"), 0.0f) << "a parameter the tree does not name returns to its default";
    expectKernelFollowsParameters (processor);
}

TEST_F (StateFixture, NamedPresetLoadsFirstThenTheSessionValuesWinAndTheFlagComesBack)
{
    auto fileValues = sessionValues;
    fileValues["noise"] = 33.0f;
    fileValues["volume"] = 6.0f;
    const auto preset = writePreset ("Warm Tape" + presetExtension(), paramsTree (fileValues));

    // A session saved right after loading the preset, and one whose values were changed afterwards.
    struct Case { bool savedModified; const Values& session; };
    // Two sessions. One was saved unmodified right after loading, so its values are the file's.
    // The other was saved modified, and its noise and volume differ from the file's.
    for (const auto& c : { Case { false, fileValues }, Case { true, sessionValues } })
    {
        SCOPED_TRACE (c.savedModified ? "modified" : "unmodified");
        HushSwayMachineAudioProcessor restored;

        restore (restored, bytesOf (sessionTree (paramsTree (c.session), preset.getFullPathName(), c.savedModified)));

        // The named preset is selected, the saved flag comes back as it was, and the pending
        // initial preset is cleared.
        EXPECT_EQ (restored.presets->getCurrentPresetFile(), preset);
        EXPECT_EQ (restored.presets->currentPresetModified.load(), c.savedModified);
        EXPECT_FALSE (restored.presets->initialPresetPending.load());

        // The session's values win over the file's.
        for (const auto& [id, value] : c.session)
            EXPECT_EQ (get (restored, id), snapped (restored, id, value)) << id;

        expectKernelFollowsParameters (restored);
    }
}

TEST_F (StateFixture, OnlyARegularPresetFileOfSaneSizeIsLoaded)
{
    const auto presetTree = paramsTree ({ { "noise", 33 } });
    const auto xml = presetTree.createXml()->toString();

    const auto directory = folder.getChildFile ("Folder" + presetExtension());
    directory.createDirectory();

    const auto pipe = folder.getChildFile ("Pipe" + presetExtension());
    // mkfifo makes a named pipe that carries the preset extension.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto large = folder.getChildFile ("Large" + presetExtension());
    // Valid preset XML padded past 1 MiB with spaces.
    writeText (large, xml + juce::String::repeatedString (" ", 1024 * 1024));

    // Right content, wrong extension.
    const auto wrongExtension = writePreset ("Preset.xml", presetTree);
    // A real preset in the folder, which must still be refused when a session names it by a
    // relative path.
    writePreset ("Relative" + presetExtension(), presetTree);

    const juce::String rejected[] = {
        folder.getChildFile ("Missing" + presetExtension()).getFullPathName(),
        directory.getFullPathName(),
        pipe.getFullPathName(),  // reading a FIFO would block the restoring thread forever
        large.getFullPathName(),
        wrongExtension.getFullPathName(),
        "Relative" + presetExtension(),
    };

    for (const auto& path : rejected)
    {
        SCOPED_TRACE (path);
        HushSwayMachineAudioProcessor restored;
        restore (restored, bytesOf (sessionTree (paramsTree (sessionValues), path, true)));

        EXPECT_EQ (restored.presets->getCurrentPresetFile(), juce::File());
        // 150 is width's value in sessionValues.
        EXPECT_EQ (get (restored, "width"), 150.0f) << "the session's own values are still restored";
    }

    // The same content padded to exactly the limit is loaded.
    const auto justFits = folder.getChildFile ("Fits" + presetExtension());
    // The same XML padded to exactly 1024 × 1024 bytes is loaded, so the size limit includes its
    // own value.
    writeText (justFits, xml + juce::String::repeatedString (" ", 1024 * 1024 - (int) xml.getNumBytesAsUTF8()));
    ASSERT_EQ (justFits.getSize(), 1024 * 1024);

    HushSwayMachineAudioProcessor restored;
    restore (restored, bytesOf (sessionTree (paramsTree (sessionValues), justFits.getFullPathName(), true)));
    EXPECT_EQ (restored.presets->getCurrentPresetFile(), justFits);
}

TEST_F (StateFixture, ASessionNamingAReadableFileThatIsNotAPresetKeepsItsPresetReference)
{
    const auto preset = writePreset ("Warm Tape" + presetExtension(), paramsTree ({ { "noise", 33 } }));

    // Three files with the preset extension that are not presets: plain text, XML with another
    // root, and an empty file.
    const auto notes = folder.getChildFile ("Notes" + presetExtension());
    writeText (notes, "not a preset at all");
    const auto otherXml = folder.getChildFile ("Other" + presetExtension());
    writeText (otherXml, "<Something a=\"1\"/>");
    const auto empty = folder.getChildFile ("Empty" + presetExtension());
    ASSERT_TRUE (empty.create());

    for (const auto& file : { notes, otherXml, empty })
    {
        for (const bool savedModified : { false, true })
        {
            SCOPED_TRACE (file.getFileName() + (savedModified ? ", modified" : ""));
            const auto state = bytesOf (sessionTree (paramsTree (sessionValues), file.getFullPathName(), savedModified));

            // Into a new processor, and into one with a preset of its own.
            HushSwayMachineAudioProcessor fresh, used;
            used.presets->loadCurrentStateFromPreset (preset, true);
            ASSERT_EQ (used.presets->getCurrentPresetFile(), preset);

            // fresh starts with no preset and used starts with Warm Tape. For each, the selected
            // preset must stay what it was before the restore, while the session's values are
            // restored.
            for (auto* restored : { &fresh, &used })
            {
                const auto presetBefore = restored->presets->getCurrentPresetFile();
                restore (*restored, state);

                EXPECT_EQ (restored->presets->getCurrentPresetFile(), presetBefore) << "nothing is loaded";

                for (const auto& [id, value] : sessionValues)
                    EXPECT_EQ (get (*restored, id), snapped (*restored, id, value)) << id;

                // The file may be a preset again by the next time the session is opened.
                const auto block = save (*restored);
                // The save keeps the session's path and flag, even though nothing was loaded from
                // that path.
                const auto saved = juce::ValueTree::readFromData (block.getData(), block.getSize()).getChildWithName ("ZelkyProperties");
                EXPECT_EQ (saved.getProperty ("currentlySelectedPreset").toString(), file.getFullPathName());
                EXPECT_EQ ((bool) saved.getProperty ("currentlySelectedPresetModified"), savedModified);
            }
        }
    }
}

TEST_F (StateFixture, TheFirstOfTwoPropertyNodesNamesThePreset)
{
    const auto first = writePreset ("First" + presetExtension(), paramsTree (sessionValues));
    const auto second = writePreset ("Second" + presetExtension(), paramsTree (sessionValues));

    auto session = sessionTree (paramsTree (sessionValues), first.getFullPathName(), false);
    // A second properties node after PARAMS, naming another preset with the modified flag set.
    session.appendChild (propertiesTree (second.getFullPathName(), true), nullptr);

    restore (processor, bytesOf (session));

    // The first node wins: its preset is selected, with its unmodified flag.
    EXPECT_EQ (processor.presets->getCurrentPresetFile(), first);
    EXPECT_FALSE (processor.presets->currentPresetModified.load());
}

TEST_F (StateFixture, SwitchesHoldOnlyTheirTwoStatesAfterAnySetOrRestore)
{
    const char* switches[] = { "fluttertimemode", "tonecontrol", "warbletimemode" };

    // Raw values a host may hand over, through the parameter or inside a saved state, with the state they mean.
    const std::pair<float, float> cases[] = { { 0.21f, 0.0f }, { 0.7f, 1.0f }, { 0.5f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } };

    for (const auto* id : switches)
    {
        for (auto [raw, meant] : cases)
        {
            SCOPED_TRACE (juce::String (id) + " " + juce::String (raw));
            auto& param = parameter (processor, id);

            for (float start : { 0.0f, 1.0f })
            {
                // Set from each starting state, so that both a change and no change are tested.
                // The stored value and the kernel value must each be exactly 0 or 1.
                param.setValueNotifyingHost (start);
                param.setValueNotifyingHost (raw);
                EXPECT_EQ (param.getValue(), meant) << "set from " << start;
                // The kernel index is found by looking up the switch's id in ids and taking the
                // parallel entry of kernelIndices.
                EXPECT_EQ (processor.getGenWrapper().getKernelParameter (processor.getGenWrapper().getParameterList().kernelIndices[processor.getGenWrapper().getParameterList().ids.indexOf (id)]), (double) meant);
            }

            // A restore that finds the switch already in the state the raw value means used to skip it, keeping
            // the raw value; one that changes it used to store the raw value.
            for (float start : { 0.0f, 1.0f })
            {
                param.setValueNotifyingHost (start);
                // The flag is cleared first, so the test can show that the restore does not set
                // it.
                processor.presets->currentPresetModified = false;

                // A session that holds only this switch, with its raw value.
                restore (processor, bytesOf (sessionTree (paramsTree ({ { id, raw } }))));

                EXPECT_EQ (param.getValue(), meant) << "restored over " << start;
                EXPECT_FALSE (processor.presets->currentPresetModified.load());

                // The value saved for the switch must be the state it means, not the raw value the
                // session carried.
                const auto saved = juce::ValueTree::readFromData (save (processor).getData(), save (processor).getSize());
                for (const auto& p : saved.getChildWithName ("PARAMS"))
                    if (p.getProperty ("id").toString() == id)
                        EXPECT_EQ ((float) p.getProperty ("value"), meant);
            }
        }
    }
}

TEST_F (StateFixture, ASaveRightAfterARestoreGivesTheSameBytesAndNeverMarksThePresetModified)
{
    auto fileValues = sessionValues;
    fileValues["noise"] = 33.0f;
    const auto preset = writePreset ("Warm Tape" + presetExtension(), paramsTree (fileValues));
    // Doomed is written again before each case and deleted once the original has saved. So in the
    // last case, the session names a file that no longer exists.
    const auto doomed = folder.getChildFile ("Doomed" + presetExtension());

    // Each state is what a processor saved after the steps given.
    struct Case
    {
        const char* name;
        std::function<void (HushSwayMachineAudioProcessor&)> steps;
    };
    const Case cases[] = {
        { "no preset, untouched", [] (auto&) {} },
        { "no preset, values changed", [] (auto& p) { setAll (p, sessionValues); } },
        { "a preset", [&] (auto& p) { p.presets->loadCurrentStateFromPreset (preset, true); } },
        { "a modified preset", [&] (auto& p) { p.presets->loadCurrentStateFromPreset (preset, true); set (p, "warble", 12); } },
        { "a preset that no longer exists", [&] (auto& p) { p.presets->loadCurrentStateFromPreset (doomed, true); set (p, "dark", 3); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writePreset (doomed.getFileName(), paramsTree (fileValues));
        HushSwayMachineAudioProcessor original;
        c.steps (original);
        const auto state = save (original);
        // The flag as the original processor held it when it saved.
        const auto modified = original.presets->currentPresetModified.load();

        doomed.deleteFile();

        // Into a new processor, as a host opens a session, and into one that has been in use.
        HushSwayMachineAudioProcessor fresh, used;
        // used holds a loaded preset with width changed afterwards, so the restore lands on a
        // processor already in use.
        used.presets->loadCurrentStateFromPreset (preset, true);
        set (used, "width", 10);

        for (auto* restored : { &fresh, &used })
        {
            const auto modifiedBefore = restored->presets->currentPresetModified.load();
            restore (*restored, state);

            // A restore followed by a save must give back the state's bytes exactly, and so must a
            // second save.
            EXPECT_EQ (save (*restored), state);
            EXPECT_EQ (save (*restored), state) << "and again";

            // The flag comes from the state only when both the original and the restored processor
            // hold Warm Tape. In every other case, the restore must leave the flag as it found it.
            const bool loaded = restored->presets->getCurrentPresetFile() == preset && original.presets->getCurrentPresetFile() == preset;
            EXPECT_EQ (restored->presets->currentPresetModified.load(), loaded ? modified : modifiedBefore)
                << "the restore itself marks nothing";
        }

        // Once the preset manager moves on, the state says what it holds.
        set (fresh, "warble", 99);
        const auto changed = juce::ValueTree::readFromData (save (fresh).getData(), save (fresh).getSize());
        EXPECT_TRUE ((bool) changed.getChildWithName ("ZelkyProperties").getProperty ("currentlySelectedPresetModified"));
    }
}
