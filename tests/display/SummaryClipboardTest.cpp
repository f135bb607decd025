// The summary page's copy button on a display (X, an own server per test
// process): a press on it puts the page's Markdown on the system clipboard,
// a press beside it leaves the clipboard alone. What the press shows on the
// page itself is tested without a display (SummaryTest.cpp).
#include "DisplaySupport.h"

#include "KRTSketchPublic.h"

#include "ui/ControlSupport.h"

#include <gtest/gtest.h>

TEST (SummaryClipboard, APressOnTheCopyButtonCopiesTheSummaryAndOneBesideItDoesNot)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display, so no clipboard";
    HostedProcessor processor;
    KRTSketchPublic host { &processor.processor };
    MeterMessaging channel;
    host.setBounds (0, 0, 870, 372);
    auto display = std::make_shared<TLM0029KRTSketch> (TLMSketch::VisualParams {}, settings(), &channel);
    host.current = display;
    // The summary page is the advanced pane's second page, 274 units on.
    display->paneOffset = -274.0f;
    const auto press = [&] (juce::Point<float> at) {
        // Target LUFS -23, the summary in relative units.
        const auto values = normalisedWith ({ { 1, -23.0f }, { 36, 1.0f } });
        frame (*display, &channel, values);
        display->summaryBackground->prepareForDrawing (1.0f / 60.0f);
        display->loudnessSummary->prepareForDrawing (1.0f / 60.0f);
        host.mouseMove (mouseAt (host, at, {}, 1000, 1));
        host.mouseDown (mouseAt (host, at, {}, 1000, 1));
        host.mouseUp (mouseAt (host, at, {}, 1100, 1));
    };
    TLM0029LoudnessSummary::Values record;
    record.fill (-20.0f);
    channel.SourceMeterDSP<SharedMeterTypes::DataArray<float>> (13, 0, record, 18u);

    juce::SystemClipboard::copyTextToClipboard ("something else");
    press ({ 600.0f + 150.0f, 150.0f });
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "something else");

    press ({ 600.0f + 12.0f, 12.0f });
    const auto expected = TLM0029LoudnessControls::makeSummaryText ({ record, -23.0f, false });
    EXPECT_TRUE (expected.contains ("-20.0")) << expected;
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), expected);
    channel.DisconnectAllSinks();
}
