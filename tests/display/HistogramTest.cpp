// The two occupancy strips: their bands, where a value is counted (clamped
// at both ends, NaN never), how a band fills and fades, the colours, and
// what is drawn.
#include "TLM0029BalanceHistogram.h"
#include "TLM0029KRTSketch.h"
#include "TLM0029LoudnessHistogram.h"

#include "dsp/MeterData.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Array = SharedMeterTypes::DataArray<float>;

constexpr float endless = std::numeric_limits<float>::infinity();
constexpr float blockSeconds = 512.0f / 48000.0f;  // seconds

Array histogramRecord (float counted, float marked, float seconds = blockSeconds)
{
    Array a (3);
    a.mValues.data()[0] = counted;
    a.mValues.data()[1] = marked;
    a.mValues.data()[2] = seconds;
    a.mCount = 3;
    return a;
}

// A view of 40 parameters holding "Meter Type" 0 (LUFS).
struct Parameters
{
    Parameters()
    {
        for (size_t i = 0; i < values.size(); ++i)
            view.push_back ({ &values[i], &changed[i] });
    }
    std::array<float, 40> values {};
    std::array<bool, 40> changed {};
    KRTSketchAbstract::ParameterView view;
};

std::uint8_t alphaOf (std::uint32_t argb) { return (std::uint8_t) (argb >> 24); }

TEST (Histogram, TwentyNineBandsDecayingToATenthInFiveSeconds)
{
    Parameters p;
    TLM0029LoudnessHistogram loudness (2, p.view);
    TLM0029BalanceHistogram balance (10);
    for (const TLM0029Histogram* h : { (TLM0029Histogram*) &loudness, (TLM0029Histogram*) &balance })
    {
        EXPECT_EQ (h->bandCount, 29u);
        EXPECT_NEAR (h->decay[0], 0.99235f, 5e-6f);
        EXPECT_NEAR (h->decay[1], 0.99235f, 5e-6f);
        EXPECT_EQ (h->bandPositions.front(), 0.0f);
        EXPECT_EQ (h->bandPositions.back(), 1.0f);
    }
    EXPECT_NEAR (balance.bandWidth, 270.0f / 29.0f, 1e-5f);
}

TEST (Histogram, LoudnessBandOfTheMomentaryValueClampedAtBothEnds)
{
    struct Case { float momentary, range; int band; };  // band −1: not counted
    const Case cases[] = {
        { -23, 48, 13 }, { 0, 48, 2 }, { -48, 48, 25 }, { -23, 24, 24 }, { -23, 120, 6 },
        { 10, 48, 0 },    // above the top of the scale
        { endless, 48, 0 },   // (a trim pushing the value out of range)
        { -200, 48, 28 }, { -endless, 48, 28 },
        { NAN, 48, -1 },
    };
    Parameters p;
    for (const Case& c : cases)
    {
        TLM0029LoudnessHistogram h (2, p.view);
        h.gainRange = c.range;
        h.updateLongTerm (histogramRecord (c.momentary, -23.0f));
        EXPECT_EQ (h.pending, c.band >= 0) << c.momentary;
        if (c.band >= 0)
        {
            EXPECT_EQ (h.pendingBin, (unsigned) c.band) << c.momentary << " at " << c.range;
            EXPECT_EQ (h.pendingAmount, blockSeconds * 60.0f);
        }
        EXPECT_TRUE (h.markerValid);
    }
}

TEST (Histogram, BalanceBandCentredForABalancedSignalAndClampedAtTheEnds)
{
    struct Case { float balance, range; int band; };
    const Case cases[] = {
        { 0, endless, 14 }, { 0, 24, 14 }, { 0, 6, 14 },
        { -endless, endless, 0 }, { endless, endless, 28 }, { -30, 24, 0 }, { 30, 24, 28 }, { 3, endless, 16 }, { -3, endless, 12 },
        { NAN, endless, -1 },
    };
    for (const Case& c : cases)
    {
        TLM0029BalanceHistogram h (10);
        h.balanceRange = c.range;
        h.updateShortOrLongTerm (histogramRecord (c.balance, 0.0f));
        EXPECT_EQ (h.pending, c.band >= 0) << c.balance;
        if (c.band >= 0)
        {
            EXPECT_EQ (h.pendingBin, (unsigned) c.band) << c.balance << " at " << c.range;
        }
    }
}

TEST (Histogram, RecordsBeforeTheScaleIsKnownAreIgnored)
{
    Parameters p;
    TLM0029LoudnessHistogram loudness (2, p.view);
    TLM0029BalanceHistogram balance (10);
    loudness.updateLongTerm (histogramRecord (-23, -23));
    balance.updateShortOrLongTerm (histogramRecord (0, 0));
    EXPECT_FALSE (loudness.pending || loudness.markerValid || balance.pending || balance.markerValid);
}

TEST (Histogram, SteadyValueFillsItsBandAndFadesToATenthInTheTimeRange)
{
    TLM0029BalanceHistogram h (10);
    h.balanceRange = endless;
    h.updateShortOrLongTerm (histogramRecord (0, 0));
    for (int frame = 0; frame < 600; ++frame)
        h.prepareForDrawing (1.0f / 60.0f);
    EXPECT_EQ (alphaOf (h.bandARGB[14]), 255);
    for (unsigned i = 0; i < h.bandCount; ++i)
        if (i != 14)
        {
            EXPECT_EQ (alphaOf (h.bandARGB[i]), 0) << i;
        }
    EXPECT_EQ (h.bandARGB[14] & 0xFFFFFFu, juce::Colours::mediumseagreen.interpolatedWith (juce::Colours::white, 0.15f).getARGB() & 0xFFFFFFu);

    // The signal leaves to the far left: the centre band falls to a tenth in 5 s.
    const float full = h.bins.data()[14];
    h.updateShortOrLongTerm (histogramRecord (-endless, 0));
    for (int frame = 0; frame < 300; ++frame)
        h.prepareForDrawing (1.0f / 60.0f);
    EXPECT_NEAR (h.bins.data()[14] / full, 0.1f, 1e-3f);
    EXPECT_EQ (alphaOf (h.bandARGB[0]), 255);
}

TEST (Histogram, FaintBandStaysFaint)
{
    Parameters p;
    TLM0029LoudnessHistogram h (2, p.view);
    h.bins.data()[5] = 0.01f;
    h.prepareForDrawing (1.0f / 60.0f);
    EXPECT_EQ (alphaOf (h.bandARGB[5]), (std::uint8_t) (std::sqrt (0.01f * h.decay[1] / 0.1f) * 255.0f));

    TLM0029BalanceHistogram b (10);
    b.bins.data()[5] = 0.01f;
    b.prepareForDrawing (1.0f / 60.0f);
    EXPECT_NEAR (alphaOf (b.bandARGB[5]), std::cbrt (0.01f * b.decay[1] / 0.1f) * 255.0f, 1.0f);
}

TEST (Histogram, ResetEmptiesEverything)
{
    TLM0029BalanceHistogram h (10);
    h.balanceRange = 24;
    h.updateShortOrLongTerm (histogramRecord (3, 3));
    h.prepareForDrawing (1.0f / 60.0f);
    h.reset();
    EXPECT_FALSE (h.pending || h.markerValid);
    for (unsigned i = 0; i < h.bandCount; ++i)
        EXPECT_EQ (h.bins.data()[i], 0.0f);
}

TEST (Histogram, LoudnessBandsColouredByTheirDistanceFromTheTarget)
{
    Parameters p;
    TLM0029LoudnessHistogram h (2, p.view);
    h.gainRange = 48;
    h.setTargetValue (-23, false);
    const auto rgb = [&h] (unsigned i) { return h.bandColours[i] & 0xFFFFFFu; };
    EXPECT_EQ (rgb (13), 0x58BE86u) << "the target's band is green";
    EXPECT_EQ (rgb (0), 0xE65975u) << "far above: crimson";
    EXPECT_EQ (rgb (28), 0xE65975u) << "far below: crimson";

    // A new meter type recolours only when the call is forced (or the target differs):
    // for True Peak everything far below the target is green.
    p.values[5] = 3;
    h.setTargetValue (-23, false);
    EXPECT_EQ (rgb (28), 0xE65975u);
    h.setTargetValue (-23, true);
    EXPECT_EQ (rgb (28), 0x58BE86u);
}

// The device pixel of the most opaque band from `from` on: down the left
// column of a vertical strip, along the middle row of a horizontal one.
int brightest (const Raster& r, bool vertical, int from)
{
    int best = from;
    const auto alphaAt = [&] (int i) { return vertical ? r.alpha (0, i) : r.alpha (i, r.h / 2); };
    for (int i = from; i < (vertical ? r.h : r.w); ++i)
        if (alphaAt (i) > alphaAt (best))
            best = i;
    return best;
}

// Pixels of both strips in both themes, at scales 1 and 2.
TEST (Histogram, DrawsTheBrightestBandAtTheValueAndTheMarkerInside)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            const std::string suffix = std::string (dark ? "-dark" : "-light") + "-x" + std::to_string (scale);
            Parameters p;
            TLM0029LoudnessHistogram loudness (2, p.view);
            loudness.darkMode = dark;
            loudness.gainRange = 48;
            loudness.setTargetValue (-23, false);
            loudness.updateLongTerm (histogramRecord (-23, 10));  // the marker above 0 dB stays at y = 2
            for (int frame = 0; frame < 120; ++frame)
                loudness.prepareForDrawing (1.0f / 60.0f);
            Raster r (14, 272, scale);
            loudness.updateSkiaBackground (r.canvas);
            writePng (r, "loudness-histogram" + suffix);
            EXPECT_NEAR ((float) brightest (r, true, 11 * scale) / (float) scale, 13 * 272.0f / 28, 3.0f) << suffix;
            const Bytes marker = r.bytes (7 * scale, 2 * scale);
            EXPECT_EQ (marker, (Bytes { 255, 255, 255, 255 })) << suffix;

            TLM0029BalanceHistogram balance (10);
            balance.darkMode = dark;
            balance.balanceRange = 24;
            balance.updateShortOrLongTerm (histogramRecord (0, -endless));  // the marker at the left end
            for (int frame = 0; frame < 120; ++frame)
                balance.prepareForDrawing (1.0f / 60.0f);
            Raster b (270, 14, scale);
            balance.updateSkiaBackground (b.canvas);
            writePng (b, "balance-histogram" + suffix);
            EXPECT_NEAR ((float) brightest (b, false, 10 * scale) / (float) scale, 135.0f, 5.0f) << suffix;
            EXPECT_EQ (b.bytes (2 * scale, 7 * scale), (Bytes { 255, 255, 255, 255 })) << suffix;
        }
}
} // namespace
