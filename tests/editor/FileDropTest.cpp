// Files dragged over the window from a file manager, delivered as the X
// server's drag and drop delivers them, through the window's peer: the
// window takes no file drag anywhere (the real display included), a drop is
// declined, and nothing in the plug-in changes.
#include "KRTAudioProcessorEditor.h"

#include <gtest/gtest.h>

void ignoreXErrors(); // IgnoreXErrors.cpp

TEST (Editor, FileDropsAreDeclined)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    KRTAudioProcessorEditor editor (processor);
    editor.prepareDisplay(); // the display is asked too, as once the first frame has drawn
    ignoreXErrors();
    editor.addToDesktop (0);
    editor.setVisible (true);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr) << "no display";
    ASSERT_NE (editor.getSketchHost().current, nullptr);

    const auto values = processor.getParameterValues();
    // The loudness history (the display), the Target LUFS slider, the sidebar.
    for (const juce::Point<int> at : { juce::Point<int> { 300, 150 }, { 45, 131 }, { 570, 290 } })
        for (const juce::StringArray& files : { juce::StringArray { "/tmp/a.wav" }, juce::StringArray { "/tmp/a.wav", "/tmp/b.wav" },
                                                juce::StringArray { "/tmp/presets.json" } })
        {
            const juce::ComponentPeer::DragInfo drag { files, {}, at };
            EXPECT_FALSE (peer->handleDragMove (drag)) << at.toString() << " " << files.joinIntoString (" ");
            EXPECT_FALSE (peer->handleDragDrop (drag)) << at.toString() << " " << files.joinIntoString (" ");
        }
    EXPECT_EQ (processor.getParameterValues(), values);
    EXPECT_EQ (editor.getModalState(), KRTModalStack::None);
    editor.setVisible (false);
    editor.removeFromDesktop();
}
