#include "ZelkAudioProcessor.h"

#include "editor/ZelkAudioProcessorEditor.h"
#include "engine/gen/GenWrapper.h"
#include "presets/ZelkPresets.h"

namespace
{
    // The fourteen transport values in the order of the kernel's play-head table, each falling back to its default
    // when the host gives none.
    std::array<double, GenWrapper::numPlayheadFields> transportValues (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
    {
        auto single = [] (double v) { return static_cast<double> (static_cast<float> (v)); };
        auto flag = [] (bool b) { return b ? 1.0 : 0.0; };

        double bpm = 120.0, numerator = 4.0, denominator = 4.0, timeInSamples = 0.0, timeInSeconds = 0.0,
               editOrigin = 0.0, ppq = 0.0, barStart = 0.0, loopStart = 0.0, loopEnd = 0.0;
        double frameRate = 24.0 / 1.001;
        bool playing = false, recording = false, looping = false;

        if (position.hasValue())
        {
            if (auto v = position->getBpm())                       bpm = *v;
            if (auto v = position->getTimeSignature())             { numerator = v->numerator; denominator = v->denominator; }
            if (auto v = position->getTimeInSamples())             timeInSamples = static_cast<double> (*v);
            if (auto v = position->getTimeInSeconds())             timeInSeconds = *v;
            if (auto v = position->getEditOriginTime())            editOrigin = *v;
            if (auto v = position->getPpqPosition())               ppq = *v;
            if (auto v = position->getPpqPositionOfLastBarStart()) barStart = *v;
            if (auto v = position->getFrameRate())                 frameRate = v->getEffectiveRate();
            if (auto v = position->getLoopPoints())                { loopStart = v->ppqStart; loopEnd = v->ppqEnd; }

            playing = position->getIsPlaying();
            recording = position->getIsRecording();
            looping = position->getIsLooping();
        }

        return { single (bpm), single (numerator), single (denominator), single (timeInSamples), single (timeInSeconds),
                 single (editOrigin), single (ppq), single (barStart), single (frameRate), flag (playing), flag (recording),
                 single (loopStart), single (loopEnd), flag (looping) };
    }
}

//==============================================================================
juce::AudioProcessor::BusesProperties ZelkAudioProcessor::defaultBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

ZelkAudioProcessor::ZelkAudioProcessor (bool skipStateTreeSetup,
                                        const juce::AudioProcessor::BusesProperties* buses,
                                        const juce::String& initialPresetPath)
    : juce::AudioProcessor (buses != nullptr ? *buses : defaultBuses())
{
    presets = std::make_unique<ZelkPresetMenu::Presets> (*this, initialPresetPath);

    auto wrapper = std::make_unique<GenWrapper> (*this, skipStateTreeSetup);
    wrapper->prepare (44100.0, 512);
    wrapper->initParamTree();
    genWrapper = std::move (wrapper);

    for (auto& callback : genWrapper->outputCallbacks)
        callback = [this] (int outputIndex, juce::AudioBuffer<float>& output) { genOutputCallback (outputIndex, output); };

    genWrapper->triggerCallback = [this] (int triggerIndex, int sampleIndex) { genTriggerCallback (triggerIndex, sampleIndex); };

    presets->connectAPVTSListener (genWrapper->parameters);
}

ZelkAudioProcessor::~ZelkAudioProcessor()
{
    inputCopy.setSize (0, 0);
    genWrapper.reset();
    presets.reset();
}

const juce::String ZelkAudioProcessor::getName() const
{
    return "Hush - Sway Machine";
}

//==============================================================================
void ZelkAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A host may prepare from another thread while blocks still arrive; the buffers below must not change under a
    // running block.
    const juce::ScopedLock lock (getCallbackLock());

    if (! genWrapper->prepare (sampleRate, samplesPerBlock))
        return;

    preparedBlockSize = samplesPerBlock;
    preparedSampleRate = sampleRate;

    auto& outputCopy = genWrapper->outputCopy;
    if (outputCopy.getNumChannels() != 1 || outputCopy.getNumSamples() != samplesPerBlock)
        outputCopy.setSize (1, samplesPerBlock);

    if (juce::isPositiveAndBelow (genWrapper->latencyParameterIndex, GenState::kNumParams))
        genWrapper->setKernelParameter (genWrapper->latencyParameterIndex, 0.0);

    {
        juce::AudioBuffer<float> warmUp (2, 1);
        warmUp.clear();
        genWrapper->callbacksMuted = true;
        genWrapper->process (warmUp);
        genWrapper->callbacksMuted = false;
    }

    // Sized for every channel a block can carry, so that the input hook never allocates on the audio thread.
    inputCopyChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    if (inputCopy.getNumChannels() != inputCopyChannels || inputCopy.getNumSamples() != samplesPerBlock)
        inputCopy.setSize (inputCopyChannels, samplesPerBlock);
}

void ZelkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    forEachPreparedChunk (buffer, [this] (juce::AudioBuffer<float>& piece) { processPreparedBlock (piece); });
}

void ZelkAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    const int totalInputs = getTotalNumInputChannels();
    const int totalOutputs = getTotalNumOutputChannels();

    writeTransportIntoKernel();

    const int copyChannels = juce::jmin (buffer.getNumChannels(), inputCopyChannels);
    const int copyLength = juce::jmin (buffer.getNumSamples(), inputCopy.getNumSamples());

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // Same size as the block (never more than was allocated), so the memory is reused.
        inputCopy.setSize (copyChannels, copyLength, false, false, true);
        for (int ch = 0; ch < copyChannels; ++ch)
            inputCopy.copyFrom (ch, 0, buffer, ch, 0, copyLength);

        inputChannelCallback (c, inputCopy);
    }

    if (! buffer.hasBeenCleared())
        for (int ch = totalInputs; ch < juce::jmin (totalOutputs, buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    genWrapper->process (buffer);

    int latency = 0;
    if (genWrapper->latencyParameterIndex >= 0 && genWrapper->hasKernel()
        && genWrapper->latencyValue.getSize() >= sizeof (double))
        latency = static_cast<int> (*static_cast<const double*> (genWrapper->latencyValue.getData()));

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void ZelkAudioProcessor::writeTransportIntoKernel()
{
    auto* hostPlayHead = blockPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto values = transportValues (hostPlayHead->getPosition());

    for (int i = 0; i < GenWrapper::numPlayheadFields && i < genWrapper->playheadIndices.size(); ++i)
        if (const auto k = genWrapper->playheadIndices.getUnchecked (i); k >= 0)
            genWrapper->setKernelParameter (k, values[(size_t) i]);
}

juce::AudioPlayHead* ZelkAudioProcessor::blockPlayHead() const noexcept
{
    if (splittingBlock)
        return offsetPlayHead.host != nullptr ? const_cast<OffsetPlayHead*> (&offsetPlayHead) : nullptr;

    return getPlayHead();
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ZelkAudioProcessor::OffsetPlayHead::getPosition() const
{
    if (host == nullptr)
        return {};

    auto position = host->getPosition();

    if (! position.hasValue() || offsetSamples == 0)
        return position;

    const auto seconds = offsetSamples / sampleRate;

    if (auto v = position->getTimeInSamples())
        position->setTimeInSamples (*v + offsetSamples);

    if (auto v = position->getTimeInSeconds())
        position->setTimeInSeconds (*v + seconds);

    if (auto ppq = position->getPpqPosition())
        if (auto bpm = position->getBpm())
            position->setPpqPosition (*ppq + seconds * *bpm / 60.0);

    return position;
}

//==============================================================================
bool ZelkAudioProcessor::isSupportedLayout (const juce::AudioProcessor::BusesLayout& layouts)
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input != output)
        return false;

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

bool ZelkAudioProcessor::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layouts) const
{
    return isSupportedLayout (layouts);
}

juce::AudioProcessorEditor* ZelkAudioProcessor::createEditor()
{
    // Until the product has its own panel, the editor base shows the generic one.
    return new ZelkAudioProcessorEditor (*this, nullptr);
}

void ZelkAudioProcessor::genOutputCallback (int, juce::AudioBuffer<float>&) {}
void ZelkAudioProcessor::inputChannelCallback (int, juce::AudioBuffer<float>&) {}
void ZelkAudioProcessor::genTriggerCallback (int, int) {}
