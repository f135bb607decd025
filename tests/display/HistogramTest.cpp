// The two occupancy strips: their bands, where a value is counted (clamped
// at both ends, NaN never), how a band fills and fades (alike whatever the
// frames' length), the colours, and what is drawn. In the product display,
// fed by the product DSP with steady tones, each strip shows the tone's band
// where the shared scale puts the tone's value, and nothing outside the
// panel it stands in.
#include "DisplaySupport.h"
#include "TLM0029BalanceBackground.h"
#include "TLM0029BalanceHistogram.h"
#include "TLM0029KRTSketch.h"
#include "TLM0029LoudnessHistogram.h"

#include "QZDrawingData.h"
#include "QZDrawingJSON.h"

#include "dsp/MeterData.h"
#include "dsp/TLM0029DSP.h"
#include "dsp/TLMPublicDSP.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include "include/core/SkRRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

TEST (Histogram, RecordsOfALongFrameCountAcrossItInTheirOrder)
{
    // A record each nominal frame: a second of readings not yet defined, a
    // second of silence, then ten seconds sweeping across the bands, twice.
    // Frames at 60 a second, at 15 (four records each), and long ones (a
    // full meter ring of 45 records, 127 records of 512-sample blocks in
    // 1.36 s, and 1200, which the queue thins) fill the bands alike: a
    // record not yet defined takes its share of a frame while the band
    // before it goes on counting.
    const auto sweep = [] (int k)
    {
        const int i = k % 720;
        return histogramRecord (i < 60 ? NAN : i < 120 ? -endless : -20.0f + 40.0f * (float) (i - 120) / 600.0f, 0.0f);
    };
    constexpr int records = 2 * 720;
    const auto run = [&] (int recordsPerFrame)
    {
        TLM0029BalanceHistogram h (10);
        h.balanceRange = 24;
        for (int k = 0, inFrame = 0; k < records; ++k)
        {
            h.updateShortOrLongTerm (sweep (k));
            if (++inFrame == recordsPerFrame || k + 1 == records)
            {
                h.prepareForDrawing ((float) inFrame / 60.0f);
                inFrame = 0;
            }
        }
        return std::vector<float> (h.bins.data(), h.bins.data() + h.bandCount);
    };
    const std::vector<float> onTime = run (1);
    struct Case { int recordsPerFrame; float tolerance; };
    for (const Case c : { Case { 4, 1e-4f }, Case { 45, 1e-4f }, Case { 127, 1e-4f }, Case { 1200, 3e-3f } })
    {
        const std::vector<float> late = run (c.recordsPerFrame);
        for (size_t band = 0; band < onTime.size(); ++band)
            EXPECT_NEAR (late[band], onTime[band], c.tolerance) << c.recordsPerFrame << " records a frame, band " << band;
    }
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
            EXPECT_NEAR ((float) brightest (r, true, 11 * scale) / (float) scale, 13 * 10.0f, 1.0f) << suffix;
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
            EXPECT_NEAR ((float) brightest (b, false, 10 * scale) / (float) scale, 14.5f * 270.0f / 29, 1.0f) << suffix;
            EXPECT_EQ (b.bytes (2 * scale, 7 * scale), (Bytes { 255, 255, 255, 255 })) << suffix;
        }
}

// The product DSP with the product display on its meter channel, run as the
// plug-in runs them: 512-frame blocks of a stereo 1 kHz sine at 48 kHz, and
// a frame every 1/60 s of audio (drain, parameter views, the display's and
// every child's preparation).
struct TonedDisplay
{
    static constexpr unsigned block = 512;
    static constexpr double rate = 48000.0;

    static TLMSketch::AudioParams audio()
    {
        TLMSketch::AudioParams p = settings();
        p.blockSize = p.processingBlockSize = block;
        return p;
    }

    explicit TonedDisplay (std::array<float, 40> v) : values (v) {}
    ~TonedDisplay() { dsp->mMeterMessaging->DisconnectAllSinks(); }

    /** `seconds` of the sine with its peaks at `left` and `right` dBFS. */
    void play (double seconds, float left, float right)
    {
        const double amplitude[2] = { std::pow (10.0, left / 20.0), std::pow (10.0, right / 20.0) };
        std::vector<float> in[2] = { std::vector<float> (block), std::vector<float> (block) };
        std::vector<float> out[2] = { std::vector<float> (block), std::vector<float> (block) };
        const float* inputs[2] = { in[0].data(), in[1].data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        const double framePeriod = rate / 60.0;
        for (double done = 0.0; done < seconds * rate; done += block)
        {
            for (unsigned c = 0; c < 2; ++c)
                for (unsigned i = 0; i < block; ++i)
                    in[c][i] = (float) (amplitude[c] * std::sin (2.0 * M_PI * 1000.0 * (sample + i) / rate));
            sample += block;
            holder.processBlock (inputs, 2, outputs, block);
            for (sinceFrame += block; sinceFrame >= framePeriod; sinceFrame -= framePeriod)
            {
                dsp->mMeterMessaging->Drain();
                display.updateParameterViews (values, changed);
                changed = false;
                display.prepareForDrawing (1.0f / 60.0f);
                for (const auto& sketch : display.sketches)
                    sketch->prepareForDrawing (1.0f / 60.0f);
            }
        }
    }

    std::shared_ptr<TLM0029DSP> dsp = std::make_shared<TLM0029DSP> (block, rate, 2u, 2u, 0u);
    TLMPublicDSP holder { dsp, std::vector<TLMAbstractDSP::KRTChannelType> (2), TLMAbstractDSP::KRTWrapperType::VST };
    TLM0029KRTSketch display { {}, audio(), dsp->mMeterMessaging.get() };
    std::array<float, 40> values;
    bool changed = true;
    double sample = 0.0, sinceFrame = 0.0;
};

// The bright part of a strip's drawn band (where its opacity is at least
// half the strongest): from, to and middle in sketch units, along the
// middle column of a vertical strip or the middle row of a horizontal one.
struct Band
{
    float from, to, middle;
};

Band brightBand (const Raster& r, bool vertical, int scale)
{
    const int length = vertical ? r.h : r.w;
    const auto alphaAt = [&] (int i) { return vertical ? r.alpha (r.w / 2, i) : r.alpha (i, r.h / 2); };
    const int peak = brightest (r, vertical, 0);
    const int half = alphaAt (peak) / 2;
    int first = peak, last = peak;
    while (first > 0 && alphaAt (first - 1) >= half)
        --first;
    while (last + 1 < length && alphaAt (last + 1) >= half)
        ++last;
    const float unit = 1.0f / (float) scale;
    return { (float) first * unit, (float) (last + 1) * unit, 0.5f * (float) (first + last + 1) * unit };
}

// A strip's band drawn alone, without the marker that stands on the same
// value.
std::unique_ptr<Raster> bandsOf (TLM0029Histogram& strip, int scale)
{
    const auto& b = strip.description->bounds;
    auto r = std::make_unique<Raster> ((int) b.getWidth(), (int) b.getHeight(), scale);
    strip.markerValid = false;
    strip.updateSkiaBackground (r->canvas);
    strip.markerValid = true;
    return r;
}

// A steady tone's band sits on the tone's loudness as the gain scale (and
// the long-term marker beside the strip) shows it: band i counts the heights
// within half a band of i × 10 units and is drawn there. The strip, wider
// than its panel, leaves the panel's outline and the gap beside it alone.
TEST (HistogramInTheDisplay, SteadyToneShowsItsLoudnessOnTheGainScaleInsideThePanel)
{
    const auto& track = QZ_Parameters[1].hitArea;  // the gain scale's 0 dB at its top, −range at its bottom
    for (const float loudness : { -23.0f, -40.0f, -46.0f })
    {
        TonedDisplay t (normalisedWith ({}));
        t.play (4.0, loudness, loudness);  // a stereo 1 kHz sine at L dBFS peak reads L LUFS
        TLM0029LoudnessHistogram& strip = *t.display.loudnessHistogram;
        ASSERT_TRUE (strip.markerValid);
        ASSERT_NEAR (strip.markerValue, loudness, 0.2f) << "the tone's long-term loudness";
        const float onScale = track.getY() + track.getHeight() * -loudness / t.display.loudnessBackground->gainRange;
        for (const bool dark : { false, true })
            for (const int scale : { 1, 2 })
            {
                SCOPED_TRACE (std::to_string (loudness) + (dark ? " LUFS dark x" : " LUFS light x") + std::to_string (scale));
                t.display.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
                const Band band = brightBand (*bandsOf (strip, scale), true, scale);
                EXPECT_LE (band.from, onScale);
                EXPECT_GE (band.to, onScale);
                EXPECT_NEAR (band.middle, onScale, 5.0f) << "within half a band";

                const ArtworkChanges changes = sketchOverArtwork (strip, "bg", dark, scale, panelOf (strip, "bg"));
                EXPECT_EQ (changes.outsideX, -1) << "drawn outside the panel at " << changes.outsideX << ", " << changes.outsideY;
                EXPECT_GT (changes.inside, 300 * scale * scale) << "the band, the tint and the marker";
            }
    }
}

// The balance strip under the goniometer the same way: a steady imbalance
// of 18 dB either way, near the ends of a 24 dB scale, lies within the
// bright part of its band, and nothing of the strip shows beyond the panel.
TEST (HistogramInTheDisplay, SteadyImbalanceShowsOnTheBalanceScaleInsideThePanel)
{
    constexpr unsigned balanceRange = 29;  // raw 1: ±24 dB
    const float scaleWidth = QZ_Sketches.at (11).bounds.getWidth();
    for (const auto& [left, right] : { std::pair { -20.0f, -38.0f }, std::pair { -38.0f, -20.0f } })
    {
        TonedDisplay t (normalisedWith ({ { balanceRange, 1.0f } }));
        t.play (4.0, left, right);
        TLM0029BalanceHistogram& strip = *t.display.balanceHistogram;
        ASSERT_EQ (strip.balanceRange, 24.0f);
        ASSERT_TRUE (strip.markerValid);
        ASSERT_NEAR (std::abs (strip.markerValue), 18.0f, 0.3f) << "the tone's balance";
        const float onScale = TLM0029BalanceBackground::balancePosition (strip.markerValue, 24.0f, scaleWidth);
        for (const bool dark : { false, true })
            for (const int scale : { 1, 2 })
            {
                SCOPED_TRACE (std::to_string (left) + " / " + std::to_string (right) + (dark ? " dark x" : " light x")
                              + std::to_string (scale));
                t.display.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
                const Band band = brightBand (*bandsOf (strip, scale), false, scale);
                EXPECT_LE (band.from, onScale);
                EXPECT_GE (band.to, onScale);
                EXPECT_NEAR (band.middle, onScale, 0.5f * strip.bandWidth) << "within half a band";

                const ArtworkChanges changes = sketchOverArtwork (strip, "bg-adv", dark, scale, panelOf (strip, "bg-adv"));
                EXPECT_EQ (changes.outsideX, -1) << "drawn outside the panel at " << changes.outsideX << ", " << changes.outsideY;
                EXPECT_GT (changes.inside, 8 * 12 * scale * scale) << "the band and the marker";
            }
    }
}
} // namespace

namespace
{
// Loud material, above the top of the gain scale, fills the loudness strip's
// top band and puts the long-term marker at its top: both run up to the
// border line of the history's panel, along its top and round its corner,
// and leave the line itself alone.
TEST (HistogramInTheDisplay, LoudMaterialKeepsTheTopBandInsideThePanelsBorderLine)
{
    TonedDisplay t (normalisedWith ({}));
    t.play (4.0, 6.0f, 6.0f);
    TLM0029LoudnessHistogram& strip = *t.display.loudnessHistogram;
    ASSERT_EQ (strip.pendingBin, 0u) << "the top band";
    ASSERT_TRUE (strip.markerValid);
    ASSERT_GT (strip.markerValue, 0.0f) << "the marker above the scale, at the strip's top";
    const SkRRect panel = panelOf (strip, "bg");
    ASSERT_FALSE (panel.isEmpty());
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE ((dark ? "dark x" : "light x") + std::to_string (scale));
            t.display.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
            const ArtworkChanges changes = sketchOverArtwork (strip, "bg", dark, scale, panel, "loud-histogram-in-panel");
            EXPECT_EQ (changes.outsideX, -1) << "drawn over the border line at " << changes.outsideX << ", " << changes.outsideY;
            const Reach reach = reachOf (changes, panel, scale);
            EXPECT_TRUE (reach.top && reach.right) << "the band up to the top and the right of the border line";
        }
}

// A muted channel puts the balance at its end of the scale: the balance
// strip's marker stands at that end, against the side of the goniometer's
// panel, inside its border line.
TEST (HistogramInTheDisplay, MutedChannelKeepsTheBalanceMarkerInsideThePanelsBorderLine)
{
    struct Case
    {
        const char* name;
        unsigned mute;  // "Left Mute" or "Right Mute"
        bool rightEnd;
    };
    for (const Case& c : { Case { "left muted", 19, true }, Case { "right muted", 23, false } })
    {
        SCOPED_TRACE (c.name);
        TonedDisplay t (normalisedWith ({ { c.mute, 1.0f } }));
        t.holder.setParameter (c.mute, 1.0f);
        t.play (4.0, -20.0f, -20.0f);
        TLM0029BalanceHistogram& strip = *t.display.balanceHistogram;
        ASSERT_TRUE (strip.markerValid);
        ASSERT_EQ (strip.markerValue, c.rightEnd ? endless : -endless) << "the balance at its end";
        const SkRRect panel = panelOf (strip, "bg-adv");
        ASSERT_FALSE (panel.isEmpty());
        const auto& b = strip.description->bounds;
        for (const bool dark : { false, true })
            for (const int scale : { 1, 2 })
            {
                SCOPED_TRACE ((dark ? "dark x" : "light x") + std::to_string (scale));
                t.display.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
                Raster alone ((int) b.getWidth(), (int) b.getHeight(), scale);
                strip.updateSkiaBackground (alone.canvas);
                const float within = c.rightEnd ? panel.rect().right() - 2.5f : panel.rect().left() + 2.5f;
                EXPECT_EQ (alone.bytes ((int) ((within - b.getX()) * (float) scale), (int) (b.getHeight() * 0.5f) * scale),
                           (Bytes { 255, 255, 255, 255 }))
                    << "the marker at the end";

                const std::string picture = std::string ("balance-marker-in-panel-") + (c.rightEnd ? "right" : "left");
                const ArtworkChanges changes = sketchOverArtwork (strip, "bg-adv", dark, scale, panel, picture);
                EXPECT_EQ (changes.outsideX, -1) << "drawn over the border line at " << changes.outsideX << ", " << changes.outsideY;
                const Reach reach = reachOf (changes, panel, scale);
                EXPECT_TRUE (c.rightEnd ? reach.right : reach.left) << "the marker up to the border line";
            }
    }
}
} // namespace
