// The plug-in's window shows the toolkit's test content until the editor exists.
#include "standin/KRTAudioProcessorEditor.h"
#include "KRTTestWindow.h"

namespace
{
const bool contentRegistered = [] {
    KRTAudioProcessorEditor::makeContent() = [] (KRTAudioProcessorEditor&) { return std::make_unique<KRTTestWindow>(); };
    return true;
}();
} // namespace
