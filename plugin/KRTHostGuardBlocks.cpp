// The guard's side of the host's blocks that go into the wrapper (see the
// table in KRTHostGuard.cpp): as they are, or through the guard's buffers
// when the wrapper cannot take them so; and the blocks that pass through.
// Audio thread: nothing here allocates, locks or waits, but the buffers'
// fitting at resume.
#include "KRTHostGuard.h"

#include <algorithm>
#include <array>

namespace
{
/** Clears a flag when it goes out of scope: a thread's hold on something
    the guard lets one thread use at a time. */
struct Release
{
    std::atomic_flag& flag;
    ~Release() { flag.clear(); }
};

/** Channel c of a host's channel table; a missing table has no channels. */
template <typename Sample>
Sample* channel (Sample* const* table, int c) noexcept
{
    return table != nullptr ? table[c] : nullptr;
}
} // namespace

template <typename Sample>
void KRTHostGuard::Lanes<Sample>::fitChannels (int numInputs, int numOutputs)
{
    outputs.resize (static_cast<size_t> (numOutputs));
    inputPointers.resize (static_cast<size_t> (numInputs));
    outputPointers.resize (static_cast<size_t> (numOutputs));
}

template <typename Sample>
void KRTHostGuard::Lanes<Sample>::fitFrames (int frames)
{
    // Zeroed at every resume: an output channel that the processor's layout
    // leaves unwritten comes out silent.
    for (size_t o = 0; o < outputs.size(); ++o)
    {
        outputs[o].assign (static_cast<size_t> (frames), Sample (0));
        outputPointers[o] = outputs[o].data();
    }
    silence.assign (static_cast<size_t> (frames), Sample (0));
}
template <typename Sample>
void KRTHostGuard::processInWrapper (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                                     Sample** inputs, Sample** outputs, int frames)
{
    if (wrapperCanTake (inputs, outputs))
        wrapped (&wrapper_, inputs, outputs, frames);
    else if (! piecesBusy_.test_and_set())
    {
        // The guard's buffers are one thread's at a time.
        const Release release { piecesBusy_ };
        processInPieces (lanes, wrapped, inputs, outputs, frames);
    }
    else
        passThrough (numInputs_, numOutputs_, inputs, outputs, frames);
}

template <typename Sample>
bool KRTHostGuard::wrapperCanTake (Sample* const* inputs, Sample* const* outputs) const noexcept
{
    // The wrapper copies each input into its output before processing in
    // place: an output that is another channel's input would be overwritten
    // before that channel is read.
    for (int i = 0; i < numInputs_; ++i)
        if (channel (inputs, i) == nullptr)
            return false;
    for (int o = 0; o < numOutputs_; ++o)
    {
        const Sample* out = channel (outputs, o);
        if (out == nullptr)
            return false;
        for (int p = 0; p < o; ++p)
            if (channel (outputs, p) == out)
                return false;
        for (int i = 0; i < numInputs_; ++i)
            if (i != o && channel (inputs, i) == out)
                return false;
    }
    return true;
}

template <typename Sample>
void KRTHostGuard::processInPieces (Lanes<Sample>& lanes, void (*wrapped) (AEffect*, Sample**, Sample**, int),
                                    Sample* const* inputs, Sample* const* outputs, int frames)
{
    for (int done = 0; done < frames; done += pieceFrames_)
    {
        const int n = std::min (pieceFrames_, frames - done);
        for (int i = 0; i < numInputs_; ++i)
        {
            Sample* in = channel (inputs, i);
            lanes.inputPointers[static_cast<size_t> (i)] = in != nullptr ? in + done : lanes.silence.data();
        }
        wrapped (&wrapper_, lanes.inputPointers.data(), lanes.outputPointers.data(), n);
        // Written after the whole piece was read, so an output that is an
        // input of any channel loses nothing; a shared output receives the
        // last of its channels.
        for (int o = 0; o < numOutputs_; ++o)
            if (Sample* out = channel (outputs, o))
                std::copy_n (lanes.outputs[static_cast<size_t> (o)].data(), n, out + done);
    }
}

template <typename Sample>
void KRTHostGuard::passThrough (int numInputs, int numOutputs, Sample* const* inputs, Sample* const* outputs,
                                int frames) noexcept
{
    // Frame by frame, every input that reaches an output read before any
    // output is written: any sharing between the host's buffers passes each
    // channel through intact. The frame lives on the calling thread's stack,
    // as threads pass audio through at once.
    const int passed = std::min (numInputs, numOutputs);
    std::array<Sample, kMaxPassedChannels> frame;
    for (int f = 0; f < frames; ++f)
    {
        for (int c = 0; c < passed; ++c)
        {
            const Sample* in = channel (inputs, c);
            frame[static_cast<size_t> (c)] = in != nullptr ? in[f] : Sample (0);
        }
        for (int o = 0; o < numOutputs; ++o)
            if (Sample* out = channel (outputs, o))
                out[f] = o < passed ? frame[static_cast<size_t> (o)] : Sample (0);
    }
}

template struct KRTHostGuard::Lanes<float>;
template struct KRTHostGuard::Lanes<double>;
template void KRTHostGuard::processInWrapper (Lanes<float>&, void (*) (AEffect*, float**, float**, int), float**,
                                              float**, int);
template void KRTHostGuard::processInWrapper (Lanes<double>&, void (*) (AEffect*, double**, double**, int), double**,
                                              double**, int);
template void KRTHostGuard::passThrough (int, int, float* const*, float* const*, int) noexcept;
template void KRTHostGuard::passThrough (int, int, double* const*, double* const*, int) noexcept;
