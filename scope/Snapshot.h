#pragma once

namespace ZelkAudio::Oscilloscope
{
    /** What the trace building needs to know of the host transport at one captured sample. The capture keeps only
        this, not the host's whole position record, so a store holds about two seconds of it cheaply. */
    struct Snapshot
    {
        /** False when there was no play head or the host gave no position for the block. */
        bool hasPosition = false;
        /** The transport was playing or recording. */
        bool isPlaying = false;
        /** The sample marks where a "Trigger" sweep restarts. */
        bool isTrigger = false;
        /** The host tempo in beats per sample at the store's sample rate (120 bpm when the host gives none). */
        float beatsPerSample = 0.0f;
    };
}
