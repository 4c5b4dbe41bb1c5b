#pragma once

#include <juce_core/juce_core.h>

// The kernel publishes its parameters only as names such as "slider_Volume_dB_0_1";
// this is the grammar that turns one name into what a host parameter needs.
// Parsing never fails: every missing token falls back to a defined text.
struct KernelParameterName
{
    juce::String kind;        // first token in lower case: "slider", "float", "list", "toggle", "bool", "playhead",
                              // "internal", "latencysamples", or other
    juce::String name;        // full name after the version suffix is removed (what playhead names are compared with)
    juce::String rest;        // the name part after tokens are removed, remaining "_" turned into spaces
    juce::String id;          // rest in lower case
    juce::String displayName; // rest split before capitals
    juce::String unit;        // unit token, "" for "None"; always "" for lists
    float step = 0.01f;
    juce::StringArray items; // list items, split before capitals
    int version = 1;
    juce::String internalWord; // for "internal": rest up to its first space, lower case

    bool makesHostParameter () const; // slider, float, list, toggle, bool
};

KernelParameterName parseKernelParameterName (const juce::String& fullName);

// "FlutterSpeedSync" -> "Flutter Speed Sync", "MSHaas" -> "MSHaas", "isPlaying" -> "Playing".
juce::String splitBeforeCapitals (const juce::String& camelCase);

// Skew for the few names that need one (1 otherwise); may also force the interval.
float skewForName (const juce::String& rest, float& interval);
