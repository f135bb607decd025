// The stereo-image widget: its window length, where signals of known stereo
// shape are drawn (pixels of the trace), the automatic gain's time
// constants, the balance pointer and the trail at any frame rate, records
// longer than the window, and samples a DSP must never send.
#include "DisplaySupport.h"
#include "SketchRaster.h"
#include "TLMGoniometer.h"

#include "TLM0029BalanceBackground.h"
#include "TLM0029BalanceDelta.h"
#include "TLM0029BalanceHistogram.h"
#include "TLM0029KRTSketch.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Block = SharedMeterTypes::TLMAudioBufferMeter<float>;

TLMSketch::AudioParams audioAt (double rate, unsigned block)
{
    TLMSketch::AudioParams p;
    p.blockSize = p.processingBlockSize = block;
    p.sampleRate = p.processingSampleRate = rate;
    p.numInputs = p.numOutputs = 2;
    return p;
}

// The widget as the product display configures it, in `dark` theme.
std::shared_ptr<TLMGoniometer> productGoniometer (bool dark, const TLMSketch::AudioParams& audio = audioAt (48000, 512))
{
    auto g = std::make_shared<TLMGoniometer> (11, audio);
    g->displayStyle = TLMGoniometer::HalfDisc;
    g->balanceRangeMarks = g->outlineArc = true;
    g->pointSize = 1.5f;
    const juce::Colour c = dark ? juce::Colour (156, 128, 179) : juce::Colour (105, 77, 128);
    g->darkMode = dark;
    g->fillColour = juce::Colours::black.withAlpha (0.03f);
    g->setColor (TLM0029KRTSketch::lighten (c).withAlpha (dark ? 0.05f : 0.2f));
    g->pointColour = c;
    return g;
}

// Feeds frames `first` … `first + frames − 1` of (left, right) = signal(i)
// in blocks of the widget's block size.
void feed (TLMGoniometer& g, unsigned frames, const std::function<std::pair<float, float> (unsigned)>& signal, unsigned first = 0)
{
    Block record (2, g.audio.blockSize);
    for (unsigned done = 0; done < frames; done += g.audio.blockSize)
    {
        for (unsigned i = 0; i < g.audio.blockSize; ++i)
            std::tie (record.mBuffer->mChannels[0][i], record.mBuffer->mChannels[1][i]) = signal (first + done + i);
        record.mFrames = g.audio.blockSize;
        g.processMeterData (record);
    }
}

std::pair<float, float> sine (unsigned i, float left, float right)
{
    const float s = 0.5f * std::sin (2.0f * 3.14159265f * 1000.0f * (float) i / 48000.0f);
    return { left * s, right * s };
}

TEST (Goniometer, WindowLengthIsWholeBlocksOfAtLeastAThirtiethOfASecond)
{
    struct Case { double rate; unsigned block, frames; };
    for (const Case& c : { Case { 48000, 512, 2048 }, Case { 44100, 64, 1472 }, Case { 192000, 64, 6400 }, Case { 44100, 4096, 4096 },
                           Case { 0, 0, 1 } })
    {
        EXPECT_EQ (TLMGoniometer::windowLength (c.rate, c.block), c.frames) << c.rate << " " << c.block;
        if (c.block > 0)
        {
            EXPECT_EQ (TLMGoniometer (11, audioAt (c.rate, c.block)).windowFrames, c.frames);
        }
    }
}

float spread (const std::vector<SkPoint>& points, bool vertical)
{
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const SkPoint& p : points)
    {
        lo = std::min (lo, vertical ? p.fY : p.fX);
        hi = std::max (hi, vertical ? p.fY : p.fX);
    }
    return points.empty() ? 0.0f : hi - lo;
}

// Eight frames of sines of `left` and `right` amplitude drawn by the
// display's goniometer `g` at `scale`, as the render thread draws them: its
// opaque trace pixels (sketch units), and the centre and bottom of the
// inside of the panel it stands in. A `picture` name writes the drawing.
struct Trace
{
    std::vector<SkPoint> opaque;
    float centre = 0.0f, bottom = 0.0f;
};

Trace drawInPanel (TLMGoniometer& g, float left, float right, int scale, const std::string& picture = {})
{
    const auto& b = g.description->bounds;
    Raster r ((int) b.getWidth(), (int) b.getHeight(), scale);
    for (int frame = 0; frame < 8; ++frame)
    {
        feed (g, 1024, [&] (unsigned i) { return sine (i, left, right); }, (unsigned) frame * 1024);
        g.prepareForDrawing (1.0f / 60.0f);
        r.canvas->clear (SK_ColorTRANSPARENT);
        r.canvas->save();
        g.updateSkiaBackground (r.canvas);
        r.canvas->restore();
    }
    if (! picture.empty())
        writePng (r, picture);
    Trace trace;
    const SkRRect panel = panelOf (g, "bg-adv");
    if (panel.isEmpty())
    {
        ADD_FAILURE() << "no panel around the goniometer";
        return trace;
    }
    trace.centre = panel.rect().centerX() - b.getX();
    trace.bottom = panel.rect().bottom() - b.getY();
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            if (r.alpha (x, y) > 160)
                trace.opaque.push_back ({ ((float) x + 0.5f) / (float) scale, ((float) y + 0.5f) / (float) scale });
    return trace;
}

// Each signal draws its line inside the balance panel's border line, where
// the display puts the goniometer: the disc's base lies on the panel's
// bottom edge, its centre at the panel's centre. Drawn a few frames as the
// render thread does, in both themes and at scales 1 and 2; every opaque
// trace pixel (sketch units) must lie on the signal's line, and the line
// must be long; nothing is drawn over the border line or beyond it.
TEST (Goniometer, EachSignalDrawsItsLineInsideThePanel)
{
    struct Case
    {
        const char* name;
        float left, right;
        std::function<bool (float x, float y, float centre, float bottom)> onLine;
        bool across;     ///< the line's length is measured across, not up
        float length;    ///< at least, sketch units
    };
    const Case cases[] = {
        { "mono", 1, 1, [] (float x, float, float c, float) { return std::abs (x - c) < 1.5f; }, false, 60.0f },
        { "left", 1, 0, [] (float x, float y, float c, float b) { return std::abs ((c - x) - (b - y)) < 3.5f && x < c + 1.5f; }, true, 30.0f },
        { "right", 0, 1, [] (float x, float y, float c, float b) { return std::abs ((x - c) - (b - y)) < 3.5f && x > c - 1.5f; }, true, 30.0f },
        { "antiphase", 1, -1, [] (float, float y, float, float b) { return y > b - 3.0f; }, true, 60.0f },
    };
    const auto draw = [] (const Case& c, bool dark, int scale)
    {
        SCOPED_TRACE (std::string (c.name) + (dark ? " dark x" : " light x") + std::to_string (scale));
        TLM0029KRTSketch d ({}, settings(), nullptr);
        d.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
        TLMGoniometer& g = *d.goniometer;
        const Trace trace
            = drawInPanel (g, c.left, c.right, scale, std::string ("goniometer-") + c.name + (dark ? "-dark" : "-light") + "-x" + std::to_string (scale));
        for (const SkPoint& p : trace.opaque)
            ASSERT_TRUE (c.onLine (p.fX, p.fY, trace.centre, trace.bottom)) << "off the line at " << p.fX << ", " << p.fY;
        EXPECT_GT (spread (trace.opaque, ! c.across), c.length) << "the line is long";

        const SkRRect panel = panelOf (g, "bg-adv");
        const ArtworkChanges changes = sketchOverArtwork (g, "bg-adv", dark, scale, panel);
        EXPECT_EQ (changes.outsideX, -1) << "drawn over the border line at " << changes.outsideX << ", " << changes.outsideY;
    };
    for (const Case& c : cases)
        for (const bool dark : { false, true })
            for (const int scale : { 1, 2 })
                draw (c, dark, scale);
}

// At any scale, what the trace draws on the bottom edge (a polarity flip's
// line, silence's dot) keeps off the row of device pixels that the panel's
// inside shares with its border line: the fringe of the points'
// anti-aliased edge never tints the line.
TEST (Goniometer, TheBottomEdgeKeepsOffTheBorderLineAtAnyScale)
{
    struct Signal { const char* name; float left, right; };
    for (const Signal signal : { Signal { "antiphase", 1, -1 }, Signal { "silence", 0, 0 } })
        for (const float scale : { 0.8f, 1.0f, 1.2f, 1.5f, 2.0f, 2.5f })
        {
            SCOPED_TRACE (std::string (signal.name) + " x" + std::to_string (scale));
            TLM0029KRTSketch d ({}, settings(), nullptr);
            TLMGoniometer& g = *d.goniometer;
            const auto& b = g.description->bounds;
            const int w = (int) std::ceil (b.getWidth() * scale), h = (int) std::ceil (b.getHeight() * scale);
            // Drawn as the render thread draws, and again with the trace
            // unseen: where the two differ, the trace shows.
            const auto draw = [&] (bool traceSeen)
            {
                std::vector<std::uint32_t> pixels ((size_t) w * (size_t) h, 0u);
                auto surface = SkSurface::MakeRasterDirect (SkImageInfo::MakeN32Premul (w, h), pixels.data(), (size_t) w * 4);
                SkCanvas* canvas = surface->getCanvas();
                canvas->scale (scale, scale);
                const juce::Colour seen[] = { g.pointColour, g.traceColour };
                if (! traceSeen)
                    g.pointColour = g.traceColour = juce::Colours::transparentBlack;
                g.reset();
                for (int frame = 0; frame < 8; ++frame)
                {
                    feed (g, 1024, [&] (unsigned i) { return sine (i, signal.left, signal.right); }, (unsigned) frame * 1024);
                    g.prepareForDrawing (1.0f / 60.0f);
                    canvas->clear (SK_ColorTRANSPARENT);
                    canvas->save();
                    g.updateSkiaBackground (canvas);
                    canvas->restore();
                }
                g.pointColour = seen[0];
                g.traceColour = seen[1];
                return pixels;
            };
            const auto withTrace = draw (true), withoutTrace = draw (false);
            const float insideBottom = (panelOf (g, "bg-adv").rect().bottom() - b.getY()) * scale;
            int lowest = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (withTrace[(size_t) (y * w + x)] != withoutTrace[(size_t) (y * w + x)])
                        lowest = std::max (lowest, y);
            ASSERT_GE (lowest, 0) << "the trace shows";
            EXPECT_LE ((float) lowest + 1.0f, insideBottom) << "the lowest row the trace tints, of " << insideBottom;
        }
}

// A level difference between the channels draws a line from the bottom
// centre towards its reading on the balance scale along the top edge,
// whatever the scale's range: fitting the goniometer into its panel moves
// no point across.
TEST (Goniometer, ALevelDifferencePointsAtItsReadingOnTheBalanceScale)
{
    struct Case { float range, difference; };
    for (const Case& c : { Case { INFINITY, 9.0f }, Case { 12.0f, 9.0f }, Case { 12.0f, -6.0f }, Case { 6.0f, 3.0f } })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE ("range " + std::to_string (c.range) + ", " + std::to_string (c.difference) + " dB, x" + std::to_string (scale));
            TLM0029KRTSketch d ({}, settings(), nullptr);
            TLMGoniometer& g = *d.goniometer;
            g.balanceMarkOffset = TLM0029BalanceBackground::balancePosition (-c.range, INFINITY, g.description->bounds.getWidth());
            // Louder on the right for a positive difference.
            const float left = std::pow (10.0f, -std::max (c.difference, 0.0f) / 20.0f);
            const float right = std::pow (10.0f, std::min (c.difference, 0.0f) / 20.0f);
            const Trace trace = drawInPanel (g, left, right, scale);
            const float reading = TLM0029BalanceBackground::balancePosition (c.difference, c.range, g.description->bounds.getWidth());
            for (const SkPoint& p : trace.opaque)
                ASSERT_NEAR (p.fX, trace.centre + (reading - trace.centre) * (trace.bottom - p.fY) / trace.bottom, 1.5f)
                    << "at height " << p.fY;
            EXPECT_GT (spread (trace.opaque, true), 30.0f) << "the line is long";
        }
}

TEST (Goniometer, GainRisesInTwoSecondsAndFallsInTwentyMilliseconds)
{
    auto g = productGoniometer (false);
    const auto silence = [] (unsigned) { return std::pair { 0.0f, 0.0f }; };
    // Each frame the whole window is new, so every frame sees only the new signal.
    for (int frame = 0; frame < 60; ++frame)
    {
        feed (*g, 2048, silence);
        g->prepareForDrawing (1.0f / 60.0f);
    }
    const float quiet = 0.63f / 0.0056234132f;
    EXPECT_NEAR (g->currentGain, quiet + (0.5f - quiet) * std::exp (-0.5f), 0.05f);

    // A full-scale mono signal: the target is 0.63 / √2; 0.1 s is five time constants.
    const float before = g->currentGain;
    const auto loud = [] (unsigned) { return std::pair { 1.0f, 1.0f }; };
    for (int frame = 0; frame < 6; ++frame)
    {
        feed (*g, 2048, loud);
        g->prepareForDrawing (1.0f / 60.0f);
    }
    const float target = 0.63f / std::sqrt (2.0f);
    EXPECT_NEAR (g->currentGain, target + (before - target) * std::exp (-5.0f), 0.01f);
}

TEST (Goniometer, BalancePointerFollowsTheSide)
{
    struct Case { float left, right, lo, hi; };
    for (const Case& c : { Case { 1, 0, 0.0f, 0.01f }, Case { 0, 1, 0.99f, 1.0f }, Case { 1, 1, 0.45f, 0.55f }, Case { 0, 0, 0.5f, 0.5f } })
    {
        auto g = productGoniometer (false);
        g->showBalancePointer = true;
        for (int frame = 0; frame < 60; ++frame)
        {
            feed (*g, 1024, [&c] (unsigned i) { return sine (i, c.left, c.right); }, (unsigned) frame * 1024);
            g->prepareForDrawing (1.0f / 60.0f);
        }
        EXPECT_GE (g->balanceValue, c.lo) << c.left << " " << c.right;
        EXPECT_LE (g->balanceValue, c.hi) << c.left << " " << c.right;
    }
}

TEST (Goniometer, PointerAndTrailKeepTimeAtAnyFrameRate)
{
    // The same audio over the same time, drawn 60 and 15 times a second: a
    // left-only signal moves the balance pointer as far, and after the
    // signal turns right-only its left trail fades as much. Each frame draws
    // the oldest samples of the window not drawn yet, so at 60 frames a
    // second (800 of its 1600 samples a frame) it shows the audio one frame
    // later than at 15 (the whole window): the 60 run is compared one frame
    // on.
    struct Run
    {
        explicit Run (int rate) : fps (rate) {}
        int fps;
        std::shared_ptr<TLMGoniometer> g = productGoniometer (false, audioAt (48000, 200));
        Raster r { 270, 135, 1 };
        unsigned fed = 0;
        std::vector<float> balance;
    };
    Run runs[] = { Run (60), Run (15) };
    const auto frame = [] (Run& run, float left, float right)
    {
        const unsigned samples = 48000u / (unsigned) run.fps;
        feed (*run.g, samples, [&] (unsigned i) { return sine (i, left, right); }, run.fed);
        run.fed += samples;
        run.g->prepareForDrawing (1.0f / (float) run.fps);
        run.balance.push_back (run.g->balanceValue);
        run.r.canvas->clear (SK_ColorTRANSPARENT);
        run.r.canvas->save();
        run.g->updateSkiaBackground (run.r.canvas);
        run.r.canvas->restore();
    };
    for (Run& run : runs)
    {
        run.g->showBalancePointer = true;
        for (int tick = 0; tick < 10; ++tick)
            for (int i = 0; i < run.fps / 15; ++i)
                frame (run, 1.0f, 0.0f);
    }
    for (size_t tick = 0; tick + 1 < runs[1].balance.size(); ++tick)
        EXPECT_NEAR (runs[0].balance[4 * tick + 4], runs[1].balance[tick], 2e-3f) << "after " << tick + 1 << "/15 s";
    EXPECT_LT (runs[1].balance.back(), 0.01f) << "the pointer went left";

    frame (runs[0], 0.0f, 1.0f);  // the left signal's last frame there
    for (Run& run : runs)
        for (int i = 0; i < run.fps / 15; ++i)
            frame (run, 0.0f, 1.0f);
    const unsigned trail60 = maxAlphaIn (runs[0].r, 60, 60, 125, 125, 1), trail15 = maxAlphaIn (runs[1].r, 60, 60, 125, 125, 1);
    EXPECT_NEAR ((float) trail60, (float) trail15, 8.0f);
    EXPECT_GT (trail15, 20u) << "some trail is left";
}

TEST (Goniometer, FrameWithoutNewSamplesStillRedrawsAndWaitsWhenTooFewArrived)
{
    auto g = productGoniometer (false);
    g->showBalancePointer = true;
    g->balanceValue = 0.0f;
    g->needsRedraw = false;
    g->prepareForDrawing (0.00001f);  // n = 0
    EXPECT_TRUE (g->needsRedraw);
    EXPECT_EQ (g->pointCount, 0u);
    // The pointer still moves towards the centre, by as much as 10 µs allow.
    EXPECT_NEAR (g->balanceValue, 0.5f * (1.0f - std::pow (0.8576959f, 0.00001f * 60.0f)), 1e-6f);

    // The whole window drawn: the next frame finds nothing new and changes nothing.
    g->prepareForDrawing (1.0f);
    EXPECT_EQ (g->pointCount, g->windowFrames);
    g->needsRedraw = false;
    const float gain = g->currentGain;
    g->prepareForDrawing (1.0f / 60.0f);
    EXPECT_FALSE (g->needsRedraw);
    EXPECT_EQ (g->currentGain, gain);
    EXPECT_EQ (g->pointCount, g->windowFrames);
}

TEST (Goniometer, RecordLongerThanItsWindowKeepsItsNewestBlock)
{
    auto g = productGoniometer (false);
    ASSERT_EQ (g->windowFrames, 2048u);
    Block record (2, 4096);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 4096; ++i)
            record.mBuffer->mChannels[c][i] = i < 4096 - 512 ? 0.9f : 0.25f;
    record.mFrames = 4096;
    g->processMeterData (record);
    g->prepareForDrawing (1.0f);  // the whole window, oldest first
    ASSERT_EQ (g->pointCount, 2048u);
    unsigned lit = 0;
    for (unsigned i = 0; i < 2048; ++i)
        if (g->vertical.data()[i] != 0.0f)
        {
            ++lit;
            EXPECT_GE (i, 2048u - 512u);
            EXPECT_NEAR (g->vertical.data()[i], std::min (0.5f * g->sampleGain.data()[i], 1.0f), 1e-5f) << i;
        }
    EXPECT_EQ (lit, 512u);
}

TEST (Goniometer, MonoRecordFeedsBothSides)
{
    auto g = productGoniometer (false);
    Block record (1, 512);
    std::fill_n (record.mBuffer->mChannels[0], 512, 0.5f);
    record.mFrames = 512;
    g->processMeterData (record);
    g->prepareForDrawing (1.0f);
    const unsigned last = g->pointCount - 1;
    EXPECT_EQ (g->horizontal.data()[last], 0.0f) << "no side component";
    EXPECT_GT (g->vertical.data()[last], 0.0f);
}

TEST (Goniometer, SamplesThatAreNotFiniteNeverStickInTheGain)
{
    const float bad[] = { NAN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (const float b : bad)
    {
        // One channel silent but broken, the other playing; a twin hears true silence there.
        auto broken = productGoniometer (false), twin = productGoniometer (false);
        for (int frame = 0; frame < 10; ++frame)
        {
            feed (*broken, 1024, [b] (unsigned i) { return std::pair { sine (i, 1, 0).first, b }; }, (unsigned) frame * 1024);
            feed (*twin, 1024, [] (unsigned i) { return sine (i, 1, 0); }, (unsigned) frame * 1024);
            broken->prepareForDrawing (1.0f / 60.0f);
            twin->prepareForDrawing (1.0f / 60.0f);
        }
        ASSERT_TRUE (std::isfinite (broken->currentGain)) << b;
        EXPECT_FLOAT_EQ (broken->currentGain, twin->currentGain) << b;
        for (unsigned i = 0; i < 2 * broken->pointCount; ++i)
            ASSERT_EQ (broken->points.data()[i], twin->points.data()[i]) << b << " at " << i;
    }

    // Samples at the float limit stay inside the rectangle.
    auto g = productGoniometer (false);
    feed (*g, 2048, [] (unsigned i) { return std::pair { i % 2 ? FLT_MAX : -FLT_MAX, FLT_MAX }; });
    g->prepareForDrawing (1.0f);
    ASSERT_TRUE (std::isfinite (g->currentGain));
    for (unsigned i = 0; i < g->pointCount; ++i)
    {
        ASSERT_GE (g->points.data()[2 * i], 0.0f);
        ASSERT_LE (g->points.data()[2 * i], 270.0f);
        ASSERT_GE (g->points.data()[2 * i + 1], 0.0f);
        ASSERT_LE (g->points.data()[2 * i + 1], 135.0f);
    }
}

TEST (Goniometer, ResetEmptiesTheWindowButKeepsTheGain)
{
    auto g = productGoniometer (false);
    feed (*g, 2048, [] (unsigned i) { return sine (i, 1, 1); });
    g->prepareForDrawing (1.0f / 60.0f);
    const float gain = g->currentGain;
    g->reset();
    EXPECT_EQ (g->readPosition, 0);
    EXPECT_EQ (g->currentGain, gain);
    g->prepareForDrawing (1.0f);
    for (unsigned i = 0; i < g->pointCount; ++i)
        ASSERT_EQ (g->vertical.data()[i], 0.0f);
}

TEST (Goniometer, MarkOffsetZoomsTheTraceAndTheMarksFollow)
{
    auto g = productGoniometer (false);
    g->balanceMarkOffset = 54.2f;  // ±12 dB
    feed (*g, 2048, [] (unsigned i) { return sine (i, 1, 0); });
    g->prepareForDrawing (1.0f);
    // Left only: side = −mid, so x = W/2 − mid·W/(2a), a = 1 − 54.2/135.
    const float a = 1.0f - 54.2f / 135.0f;
    const unsigned last = g->pointCount - 1;
    const float mid = g->vertical.data()[last];
    EXPECT_NEAR (g->points.data()[2 * last], 135.0f - mid * 135.0f / a, 1e-3f);
    EXPECT_NEAR (g->points.data()[2 * last + 1], 135.0f - mid * 135.0f, 1e-3f);
}
// In the window the goniometer stands in the balance panel, whose border
// line runs inside the goniometer's sides and bottom: the shading outside
// the disc runs up to the line on both sides and the trace down to it where
// it gathers at the bottom centre, and nothing covers the line or the
// background around the panel.
TEST (Goniometer, InTheDisplayStaysInsideThePanelsBorderLine)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE ((dark ? "dark x" : "light x") + std::to_string (scale));
            TLM0029KRTSketch d ({}, settings(), nullptr);
            d.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
            TLMGoniometer& g = *d.goniometer;
            for (int frame = 0; frame < 4; ++frame)
            {
                feed (g, 1024, [] (unsigned i) { return sine (i, 1.0f, 0.6f); }, (unsigned) frame * 1024);
                g.prepareForDrawing (1.0f / 60.0f);
            }
            const SkRRect panel = panelOf (g, "bg-adv");
            ASSERT_FALSE (panel.isEmpty());
            const ArtworkChanges changes = sketchOverArtwork (g, "bg-adv", dark, scale, panel, "goniometer-in-panel");
            EXPECT_EQ (changes.outsideX, -1) << "drawn over the border line at " << changes.outsideX << ", " << changes.outsideY;
            const Reach reach = reachOf (changes, panel, scale);
            EXPECT_TRUE (reach.left && reach.right && reach.bottom) << "the shading and the trace up to the border line";
        }
}

// The balance page of the advanced pane as its sketches lie in it (each
// drawn into a backing of its own, composited in draw order), both themes,
// scales 1 and 2: a picture to look at, and the pieces where they belong.
TEST (Goniometer, BalancePagePictures)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            const juce::Rectangle<float> page (600, 129, 270, 189);
            Raster pane ((int) page.getWidth(), (int) page.getHeight(), scale);
            pane.canvas->clear (dark ? 0xFF2B2B2Bu : 0xFFF4F4F4u);
            const auto place = [&] (TLMSketch& sketch) {
                const auto area = sketch.description->bounds;
                Raster own ((int) area.getWidth(), (int) area.getHeight(), scale);
                sketch.darkMode = dark;
                own.canvas->save();
                sketch.updateSkiaBackground (own.canvas);
                own.canvas->restore();
                pane.canvas->save();
                pane.canvas->resetMatrix();
                pane.canvas->drawImage (own.surface->makeImageSnapshot(), (area.getX() - page.getX()) * (float) scale,
                                        (area.getY() - page.getY()) * (float) scale);
                pane.canvas->restore();
            };

            TLM0029BalanceBackground background (11);
            background.balanceRange = 12;
            auto g = productGoniometer (dark);
            g->balanceMarkOffset = TLM0029BalanceBackground::balancePosition (-12, std::numeric_limits<float>::infinity(), 270);
            TLM0029BalanceHistogram histogram (10);
            histogram.balanceRange = 12;
            TLM0029BalanceDelta delta (12);
            SharedMeterTypes::DataArray<float> values (3);
            for (int frame = 0; frame < 30; ++frame)
            {
                feed (*g, 1024, [] (unsigned i) { return sine (i, 1.0f, 0.6f); }, (unsigned) frame * 1024);
                g->prepareForDrawing (1.0f / 60.0f);
                values.mValues.data()[0] = -4.4f + 0.1f * (float) (frame % 5);
                values.mValues.data()[1] = -4.4f;
                values.mValues.data()[2] = 512.0f / 48000.0f;
                histogram.updateShortOrLongTerm (values);
                histogram.prepareForDrawing (1.0f / 60.0f);
            }
            values.mValues.data()[0] = 2.2f;
            values.mValues.data()[1] = -2.2f;
            delta.processMeterData (values);
            for (TLMSketch* s : std::initializer_list<TLMSketch*> { &background, g.get(), &histogram, &delta })
                place (*s);
            writePng (pane, std::string ("balance-page") + (dark ? "-dark" : "-light") + "-x" + std::to_string (scale));

            // The histogram's brightest band and its marker lie left of the centre, at −4.4 dB.
            const float marker = histogram.positionOf (-4.4f);
            EXPECT_LT (marker, 135.0f);
            EXPECT_EQ (pane.bytes ((int) std::round (marker * (float) scale), (169 - 129 + 7) * scale), (Bytes { 255, 255, 255, 255 }));
            EXPECT_EQ (delta.drawnTexts[0], "+2.20 dB");
            EXPECT_EQ (delta.drawnTexts[1], "-2.20 dB");
        }
}
} // namespace
