/*
 * Wraps a generated DSP kernel as an audio plug-in processor. The constructor builds the preset
 * manager, then the parameter bridge, then a fixed table of the transport fields the kernel reads
 * and the hooks for kernel outputs and triggers. Each block runs under flush-to-zero and is cut
 * into pieces no longer than the prepared block size. Each piece gets the transport (shifted to
 * that piece's start), the input copies for the input hook, and cleared extra output channels
 * before the kernel runs in place. Latency is then reported to the host.
 */
#include "ZelkAudioProcessor.h"

#include "editor/ZelkAudioProcessorEditor.h"
#include "engine/bridge/GenWrapper.h"
#include "presets/ZelkPresets.h"

#if JUCE_USE_SSE_INTRINSICS
 #include <xmmintrin.h>
#endif

namespace
{
    // One transport value of the kernel's play-head table, falling back to its default when the host gives none.
    // Only the values the kernel reads are formed.
    double transportValue (int field, const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
    {
        // Rounds through float, so a change smaller than float precision gives the same value and
        // the comparison in writeTransportIntoKernel skips the write.
        auto single = [] (double v) { return static_cast<double> (static_cast<float> (v)); };
        auto flag = [] (bool b) { return b ? 1.0 : 0.0; };

        if (! position.hasValue())
        {
            // Index order matches the switch below, and each entry equals that case's fallback, so
            // a missing position and a missing field read alike; 24.0 / 1.001 is about 23.976.
            constexpr double defaults[GenWrapper::numPlayheadFields] = { 120.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                                                         24.0 / 1.001, 0.0, 0.0, 0.0, 0.0, 0.0 };
            return single (defaults[field]);
        }

        switch (field)
        {
            case 0:  return single (position->getBpm().orFallback (120.0));
            case 1:  return single (position->getTimeSignature() ? position->getTimeSignature()->numerator : 4);
            case 2:  return single (position->getTimeSignature() ? position->getTimeSignature()->denominator : 4);
            case 3:  return single ((double) position->getTimeInSamples().orFallback (0));
            case 4:  return single (position->getTimeInSeconds().orFallback (0.0));
            case 5:  return single (position->getEditOriginTime().orFallback (0.0));
            case 6:  return single (position->getPpqPosition().orFallback (0.0));
            case 7:  return single (position->getPpqPositionOfLastBarStart().orFallback (0.0));
            case 8:  return single (position->getFrameRate() ? position->getFrameRate()->getEffectiveRate() : 24.0 / 1.001);
            case 9:  return flag (position->getIsPlaying());
            case 10: return flag (position->getIsRecording());
            case 11: return single (position->getLoopPoints() ? position->getLoopPoints()->ppqStart : 0.0);
            case 12: return single (position->getLoopPoints() ? position->getLoopPoints()->ppqEnd : 0.0);
            case 13: return flag (position->getIsLooping());
            // A field outside 0 to 13 reads as 0 when a position exists.
            default: return 0.0;
        }
    }
}

//==============================================================================
ZelkAudioProcessor::FlushDenormalsForBlock::FlushDenormalsForBlock() noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // Most hosts already run their audio thread this way; writing the control register costs more than reading it.
    saved = _mm_getcsr();
    constexpr unsigned int flushToZeroAndDenormalsAreZero = 0x8040;
    // Writes the register only when either bit is off, and remembers to undo it; if both are
    // already set the block leaves the register untouched.
    if ((saved & flushToZeroAndDenormalsAreZero) != flushToZeroAndDenormalsAreZero)
    {
        _mm_setcsr (saved | flushToZeroAndDenormalsAreZero);
        restore = true;
    }
   #else
    // Without SSE, JUCE's own guard is held for the object's lifetime.
    plain.emplace();
   #endif
}

ZelkAudioProcessor::FlushDenormalsForBlock::~FlushDenormalsForBlock() noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // Restores the exact register value saved, so the host's other bits come back too.
    if (restore)
        _mm_setcsr (saved);
   #endif
}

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
    // Made before genWrapper, so while the bridge is being built getUndoManager still returns null
    // to it.
    presets = std::make_unique<ZelkPresetMenu::Presets> (*this, initialPresetPath);

    auto wrapper = std::make_unique<GenWrapper> (*this, skipStateTreeSetup);
    // Prepared with placeholder figures before the parameter tree exists; prepareToPlay later
    // replaces them.
    wrapper->prepare (44100.0, 512);
    wrapper->initParamTree();
    // Published only once fully set up, so getUndoManager never sees a half-built bridge.
    genWrapper = std::move (wrapper);

    static_assert (std::tuple_size_v<decltype (transportFeeds)> == GenWrapper::numPlayheadFields);
    const auto& playheadIndices = genWrapper->getPlayheadFields().kernelIndices;
    // Keeps only fields with an in-range kernel index; if field 0 maps to 7 and field 1 to -1, the
    // table holds {0, 7} and numTransportFeeds is 1.
    for (int i = 0; i < GenWrapper::numPlayheadFields && i < playheadIndices.size(); ++i)
        if (const auto k = playheadIndices.getUnchecked (i); juce::isPositiveAndBelow (k, GenState::kNumParams))
            transportFeeds[(size_t) numTransportFeeds++] = { i, k };

    for (int k = 0; k < GenWrapper::numKernelOutputs; ++k)
        genWrapper->setOutputCallback (k, [this] (int outputIndex, juce::AudioBuffer<float>& output) { genOutputCallback (outputIndex, output); });

    genWrapper->setTriggerCallback ([this] (int triggerIndex, int sampleIndex) { genTriggerCallback (triggerIndex, sampleIndex); });

    // Connected last, once the parameters it listens to exist.
    presets->connectAPVTSListener (genWrapper->getParameters());
}

ZelkAudioProcessor::~ZelkAudioProcessor()
{
    // Tear-down runs in reverse of construction: the bridge goes before the preset manager, which
    // may still ask for the undo manager.
    inputCopy.setSize (0, 0);
    genWrapper.reset();
    presets.reset();
}

juce::UndoManager* ZelkAudioProcessor::getUndoManager() noexcept
{
    return genWrapper != nullptr ? &genWrapper->getUndoManager() : nullptr;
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

    // A failed prepare leaves the prepared sizes and buffers as they were.
    if (! genWrapper->prepare (sampleRate, samplesPerBlock))
        return;

    preparedBlockSize = samplesPerBlock;
    preparedSampleRate = sampleRate;

    genWrapper->prepareOutputCopy (samplesPerBlock);
    genWrapper->resetLatency();

    {
        juce::AudioBuffer<float> warmUp (2, 1);
        warmUp.clear();
        // One silent stereo sample runs through the kernel without hooks, after the latency reset
        // and before blocks arrive.
        genWrapper->processWithoutCallbacks (warmUp);
    }

    // Sized for every channel a block can carry, so that the input hook never allocates on the audio thread.
    inputCopyChannels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    inputCopyLength = samplesPerBlock;
    // Reallocates only when the shape changed, so a repeat prepare with the same figures keeps the
    // memory.
    if (inputCopy.getNumChannels() != inputCopyChannels || inputCopy.getNumSamples() != samplesPerBlock)
        inputCopy.setSize (inputCopyChannels, samplesPerBlock);
}

void ZelkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Held over the whole host block, so every piece of a split block runs with denormals flushed.
    const FlushDenormalsForBlock noDenormals;

    forEachPreparedChunk (buffer, [this] (juce::AudioBuffer<float>& piece) { processPreparedBlock (piece); });
}

void ZelkAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    const int totalInputs = getTotalNumInputChannels();
    const int totalOutputs = getTotalNumOutputChannels();

    writeTransportIntoKernel();

    // Bounded by what prepareToPlay allocated, not by the previous block's length: the copy follows each block.
    const int copyChannels = juce::jmin (buffer.getNumChannels(), inputCopyChannels);
    // A piece never exceeds the prepared size, but a host block arriving before any prepare could,
    // so the copy is clamped.
    const int copyLength = juce::jmin (buffer.getNumSamples(), inputCopyLength);

    // The same full-input copy is rebuilt for each channel, because a hook may have altered the
    // previous one.
    for (int c = 0; inputHookWanted && c < buffer.getNumChannels(); ++c)
    {
        // Never more than was allocated, so the memory is reused.
        inputCopy.setSize (copyChannels, copyLength, false, false, true);
        for (int ch = 0; ch < copyChannels; ++ch)
            inputCopy.copyFrom (ch, 0, buffer, ch, 0, copyLength);

        inputChannelCallback (c, inputCopy);
    }

    // Output channels with no matching input hold stale data; they are zeroed so the kernel reads
    // silence.
    if (! buffer.hasBeenCleared())
        for (int ch = totalInputs; ch < juce::jmin (totalOutputs, buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, buffer.getNumSamples());

    genWrapper->process (buffer);

    const int latency = genWrapper->getLatencySamples();

    // setLatencySamples is called only on a change, not every block.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void ZelkAudioProcessor::writeTransportIntoKernel()
{
    auto* hostPlayHead = blockPlayHead();

    // Without a play head the kernel keeps the transport values it last received.
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();

    for (int i = 0; i < numTransportFeeds; ++i)
    {
        const auto feed = transportFeeds[(size_t) i];

        // Writes only changed values, so a steady transport causes no parameter writes per block.
        if (const auto value = transportValue (feed.field, position); genWrapper->getKernelParameter (feed.kernelIndex) != value)
            genWrapper->setKernelParameter (feed.kernelIndex, value);
    }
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

    // The first piece has offset 0 and gets the host's position unchanged.
    if (! position.hasValue() || offsetSamples == 0)
        return position;

    // At 48000 Hz an offset of 512 samples is about 0.010667 s; at 120 BPM that advances the PPQ
    // position by about 0.0213.
    const auto seconds = offsetSamples / sampleRate;

    if (auto v = position->getTimeInSamples())
        position->setTimeInSamples (*v + offsetSamples);

    if (auto v = position->getTimeInSeconds())
        position->setTimeInSeconds (*v + seconds);

    // PPQ moves only when the tempo is known; the last bar start, loop points and other fields
    // stay as the host gave them.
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

    // Mono in with stereo out, or the reverse, is refused before the set itself is checked.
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

// Empty defaults: a processor that does not override a hook still runs its kernel normally.
void ZelkAudioProcessor::genOutputCallback (int, juce::AudioBuffer<float>&) {}
void ZelkAudioProcessor::inputChannelCallback (int, juce::AudioBuffer<float>&) {}
void ZelkAudioProcessor::genTriggerCallback (int, int) {}
