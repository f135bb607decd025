// The plug-in's entry points: JUCE's VST2 wrapper exports VSTPluginMain and
// `main` (the name older Linux hosts look up); hosts that were written for the
// macOS binary look up main_macho, which is the same entry.
#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#include "include/core/SkGraphics.h"

// Hosts open and close plug-ins many times in one process (scanning, session
// reloads): the drawing libraries stay loaded across those cycles.
static const bool drawingLibrariesPinned = (SkGraphics::Init(), true);

// The wrapper copies these into the host's buffers of 32 (effect name) and 64
// (vendor, product) bytes; some hosts' scanners crash on longer answers.
static_assert(sizeof(JucePlugin_Name) <= 32, "the effect name must fit 31 characters");
static_assert(sizeof(JucePlugin_Manufacturer) <= 64, "the vendor must fit 63 characters");

extern "C" __attribute__((visibility("default"))) Vst2::AEffect* main_macho(Vst2::audioMasterCallback audioMaster);

extern "C" __attribute__((visibility("default"))) Vst2::AEffect* main_macho(Vst2::audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
