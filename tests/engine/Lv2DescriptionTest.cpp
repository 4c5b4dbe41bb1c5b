// The LV2 bundle's description as the build leaves it: what an LV2 host reads before it loads the plug-in.
#include "engine/HushSwayMachineAudioProcessor.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
    // Loads one file from the built bundle folder that HUSH_LV2_BUNDLE names. A missing file is
    // only a non-fatal failure, and the caller still gets the file's loaded text to search, so its
    // own assertions then report what is absent.
    std::string readBundleFile (const char* name)
    {
        const auto file = juce::File (HUSH_LV2_BUNDLE).getChildFile (name);
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        return file.loadFileAsString().toStdString();
    }

    // The description's statements, which the generator separates by blank lines.
    std::vector<std::string> statementsOf (const std::string& text)
    {
        std::vector<std::string> statements;
        std::size_t start = 0;

        // Each pass cuts from start up to the next blank line, or to the end when none is left,
        // then moves start past the two newlines. For "a\n\nb" the pieces are "a" and "b". For
        // "a\n\n", start reaches the size after "a", so no empty last piece is made.
        for (auto end = text.find ("\n\n"); start < text.size(); end = text.find ("\n\n", start))
        {
            statements.push_back (text.substr (start, end == std::string::npos ? std::string::npos : end - start));
            start = end == std::string::npos ? text.size() : end + 2;
        }

        return statements;
    }

    juce::RangedAudioParameter* parameterNamed (juce::AudioProcessor& processor, const std::string& name)
    {
        // Matches on the name cut to 100 characters, because the description labels a parameter by
        // its name, not its ID. The first match wins, and nullptr means no parameter has that
        // name.
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getName (100) == juce::String (name))
                return ranged;

        return nullptr;
    }
}

TEST (Lv2Description, ListLabelsSitAtTheValuesThePlugInReads)
{
    HushSwayMachineAudioProcessor processor;
    const std::regex parameterLabel ("^\\s*rdfs:label \"([^\"]*)\"");
    const std::regex scalePoint ("rdfs:label \"([^\"]*)\" ;\\s*rdf:value ([-0-9.eE+]+)");
    int lists = 0;

    for (const auto& statement : statementsOf (readBundleFile ("dsp.ttl")))
    {
        // Only statements that hold scale points are lists. Each one must declare an lv2:Parameter
        // whose label is the name of one of the processor's parameters.
        if (statement.find ("lv2:scalePoint") == std::string::npos)
            continue;

        std::smatch name;
        ASSERT_TRUE (std::regex_search (statement, name, std::regex ("a lv2:Parameter ;\\s*rdfs:label \"([^\"]*)\""))) << statement;
        auto* parameter = parameterNamed (processor, name[1]);
        ASSERT_NE (parameter, nullptr) << name[1];
        SCOPED_TRACE (name[1].str());
        ++lists;

        int labels = 0;
        // For each scale point, the point's value goes through the parameter's normalised range
        // into the parameter. The processor's own text for that value must then equal the label
        // the description gives a host.
        for (std::sregex_iterator it (statement.begin(), statement.end(), scalePoint), end; it != end; ++it, ++labels)
        {
            const auto label = (*it)[1].str();
            const float value = std::stof ((*it)[2].str());
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            EXPECT_EQ (parameter->getCurrentValueAsText().toStdString(), label) << "label at " << value;
        }

        // The number of labels must equal getNumSteps, so every step the parameter can take has a
        // label in the description.
        EXPECT_EQ (labels, parameter->getNumSteps()) << "every item has its label";
    }

    // Instability type, flutter type and the three switches.
    EXPECT_EQ (lists, 5);
}

TEST (Lv2Description, MakerAddressIsAMailtoUriAndEveryPresetHasALabel)
{
    const auto description = readBundleFile ("dsp.ttl");
    std::smatch mbox;
    ASSERT_TRUE (std::regex_search (description, mbox, std::regex ("foaf:mbox <([^>]*)>")));
    // rfind from position 0 only looks at the start, so it returns 0 just when the URI begins with
    // "mailto:".
    EXPECT_EQ (mbox[1].str().rfind ("mailto:", 0), 0u) << mbox[1];

    // A preset may be declared in any of the three files, so every statement of each file is
    // scanned. Every preset must carry a non-empty rdfs:label.
    for (const auto* file : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
        for (const auto& statement : statementsOf (readBundleFile (file)))
            if (statement.find ("pset:Preset ;") != std::string::npos)
            {
                std::smatch label;
                ASSERT_TRUE (std::regex_search (statement, label, std::regex ("rdfs:label \"([^\"]*)\""))) << statement;
                EXPECT_FALSE (label[1].str().empty()) << statement;
            }
}
