#pragma once
// The product's silence detector: a threshold processor whose segments go to
// one closure, with silent = true for segments below the threshold. The
// product DSP binds the closure to its post-trim measurement.
//
// Threads: audio thread only. Calling the closure neither allocates nor locks;
// an empty closure throws std::bad_function_call.

#include "dsp/TLMThresholdProcessor.h"

#include <functional>

class TLM0029SilenceDetector : public TLMThresholdProcessor<double>
{
public:
    /** (segment view, frames, silent) of one segment. */
    using Callback = std::function<void(TLMAudioBuffer<double>&, unsigned, bool)>;

    using TLMThresholdProcessor<double>::TLMThresholdProcessor;

    /** Sets the closure that receives every segment. Allocates. */
    void setCallback(Callback callback) { mCallback = std::move(callback); }

protected:
    void processAbove(TLMAudioBuffer<double>& segment, unsigned frames) override { mCallback(segment, frames, false); }
    void processBelow(TLMAudioBuffer<double>& segment, unsigned frames) override { mCallback(segment, frames, true); }

private:
    Callback mCallback;
};
