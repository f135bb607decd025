// The plug-in's window: the processor makes it through the factory that this
// binary fills while it loads.
#include "KRTAudioProcessorEditor.h"

namespace
{
const bool editorRegistered = [] {
    KRTEditorLink::factory() = [] (KRTAudioProcessor& processor) { return std::make_unique<KRTAudioProcessorEditor> (processor); };
    return true;
}();
} // namespace
