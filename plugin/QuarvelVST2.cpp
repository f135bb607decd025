// The plug-in's entry points: VSTPluginMain for VST 2.4 hosts, `main` for
// the older Linux hosts that look that name up, and main_macho for hosts
// written for the macOS binary. Each makes the framework wrapper's effect and
// puts a KRTHostGuard in front of it; the framework's own entry points are
// weak (JuceVST2Wrapper.cpp) and give way to these.
#include "KRTHostGuard.h"

/** The framework's entry (JuceVST2Wrapper.cpp): the wrapper's effect, not
    yet guarded. */
extern "C" AEffect* KRTFrameworkVST2Entry (audioMasterCallback audioMaster);

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback audioMaster);
extern "C" __attribute__ ((visibility ("default"))) AEffect* main_macho (audioMasterCallback audioMaster);
extern "C" __attribute__ ((visibility ("default"))) AEffect* mainForOlderHosts (audioMasterCallback audioMaster)
    asm ("main");

AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    return KRTHostGuard::wrap (audioMaster, &KRTFrameworkVST2Entry);
}

AEffect* main_macho (audioMasterCallback audioMaster)
{
    return VSTPluginMain (audioMaster);
}

AEffect* mainForOlderHosts (audioMasterCallback audioMaster)
{
    return VSTPluginMain (audioMaster);
}
