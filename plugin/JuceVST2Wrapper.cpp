// The framework's VST2 wrapper around the plug-in model. Hosts never reach
// it directly: its own entry points are made weak here and give way to the
// plug-in's (QuarvelVST2.cpp), which put a KRTHostGuard in front of the
// effect that KRTFrameworkVST2Entry makes.
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#include "include/core/SkGraphics.h"

// Hosts open and close plug-ins many times in one process (scanning, session
// reloads): the drawing libraries stay loaded across those cycles.
static const bool drawingLibrariesPinned = (SkGraphics::Init(), true);

// The wrapper copies these into the host's buffers of 32 (effect name) and 64
// (vendor, product) bytes; some hosts' scanners crash on longer answers.
static_assert(sizeof(JucePlugin_Name) <= 32, "the effect name must fit 31 characters");
static_assert(sizeof(JucePlugin_Manufacturer) <= 64, "the vendor must fit 63 characters");

#pragma weak VSTPluginMain
#pragma weak main_plugin

/** Makes the processor and the wrapper, and returns the wrapper's effect
    (null when the host's callback answers no version). The host's loading
    thread; allocates. */
extern "C" Vst2::AEffect* KRTFrameworkVST2Entry(Vst2::audioMasterCallback audioMaster);

extern "C" Vst2::AEffect* KRTFrameworkVST2Entry(Vst2::audioMasterCallback audioMaster)
{
    return pluginEntryPoint(audioMaster);
}
