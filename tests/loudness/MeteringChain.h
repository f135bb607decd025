#pragma once
// The product's whole metering chain for two channels, wired as the product
// DSP drives it once per host block: the short-window analyser (momentary,
// short-term, maxima), per-channel 1 s / 3 s RMS and 300 ms windowed RMS, the
// 150 ms / 1 s / 3 s sample-peak windows, the long-term analyser (integrated,
// loudness range), and the silence detector handing each segment to the
// long-term meter (long-term RMS, balance, sample peak, true peak and its
// windows) with a trim gain. Shared by the real-time test and the bench.

#include "LoudnessTestSignals.h"

#include "dsp/TLM0029LongTermMeter.h"
#include "dsp/TLM0029ShortMomCalc.h"
#include "dsp/TLM0029SilenceDetector.h"
#include "dsp/TLM0029WindowedRMS.h"
#include "dsp/TLMBS1770Analyzer.h"

namespace testsignals
{
struct MeteringChain
{
    MeteringChain(unsigned block, double rate)
        : shortTerm(2, block, rate, {TLMBS1770::Momentary, TLMBS1770::ShortTerm, TLMBS1770::MaxMomentary,
                                     TLMBS1770::MaxShortTerm}),
          longTerm(2, block, rate, {TLMBS1770::Integrated, TLMBS1770::LoudnessRange}),
          windowed{TLM0029WindowedRMS(block, 0, 0, 0, rate), TLM0029WindowedRMS(block, 0, 0, 0, rate)},
          rms{TLM0029RMSShortMomCalc({1000, 3000}, 0, rate), TLM0029RMSShortMomCalc({1000, 3000}, 0, rate)},
          peak({150, 1000, 3000}, 0, rate),
          silence(block, rate, 2),
          meter(2, block, rate),
          trim(meter, 1.0),
          channel{View(1), View(1)}
    {
        silence.setThreshold(-192.66, 1.0);
        silence.setCallback([this](TLMAudioBuffer<double>& segment, unsigned frames, bool silent) {
            meter.process(segment, frames, silent, trim.gain);
        });
    }

    void process(TLMAudioBuffer<double>& block, unsigned n)
    {
        shortTerm.process(&block, n);
        sink += shortTerm.getResults()[TLMBS1770::ShortTerm].value;
        for (unsigned c = 0; c < 2; ++c)
        {
            channel[c].buffer.mChannels[0] = block.mChannels[c];
            windowed[c].feed(channel[c].buffer, n);
            rms[c].process(channel[c].buffer, n);
            sink += float(windowed[c].rms()) + rms[c].getResults()[0];
        }
        peak.process(block, n);
        sink += peak.getResults()[0];
        longTerm.process(&block, n);
        sink += longTerm.getResults()[TLMBS1770::LoudnessRange].value;
        silence.process(block, n);
        sink += float(meter.truePeakDb()) + meter.truePeakMomentaryDb();
    }

    TLMBS1770::Analyzer<float> shortTerm, longTerm;
    TLM0029WindowedRMS windowed[2];
    TLM0029RMSShortMomCalc rms[2];
    TLM0029PeakShortMomCalc peak;
    TLM0029SilenceDetector silence;
    TLM0029LongTermMeter meter;
    TrimGain trim;
    View channel[2];
    float sink = 0.0f; // keeps every result alive
};
} // namespace testsignals
