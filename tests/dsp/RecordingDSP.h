#pragma once
// A DSP node for tests that records every call it receives, in order, into a
// log shared by a whole tree. The log is preallocated, so recording never
// allocates on the audio thread.

#include "dsp/TLMAbstractDSP.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tlm_test
{

enum class Call
{
    Tick,
    Process,
    PostProcess,
    Tock,
    Reset,
    ResetOnPlayback
};

struct CallRecord
{
    int node;            // which node of the tree
    Call call;
    unsigned frames;     // process and postProcess: the block length
    bool masterChanged;  // process: slot 0 read as changed
    float masterValue;   // process: slot 0's value
};

struct CallLog
{
    std::array<CallRecord, 1 << 16> records{};
    std::size_t count = 0;

    void add(const CallRecord& r) noexcept
    {
        if (count < records.size())
            records[count++] = r;
    }

    /** The calls in order, optionally of one node only. */
    std::vector<Call> calls(int node = -1) const
    {
        std::vector<Call> out;
        for (std::size_t i = 0; i < count; ++i)
            if (node < 0 || records[i].node == node)
                out.push_back(records[i].call);
        return out;
    }

    /** The nodes that received `call`, in order. */
    std::vector<int> nodes(Call call) const
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < count; ++i)
            if (records[i].call == call)
                out.push_back(records[i].node);
        return out;
    }
};

/** A node with 40 parameter slots (defaults 1 for slot 0, 0 elsewhere) whose
    process() writes `gain` times the input into the output and records. */
class RecordingDSP : public TLMAbstractDSP
{
public:
    RecordingDSP(CallLog& log, int node, unsigned maxBlock = 512, double rate = 48000.0, unsigned inputs = 2,
                 unsigned outputs = 2)
        : TLMAbstractDSP(maxBlock, rate, inputs, outputs, 0, 0), mLog(log), mNode(node)
    {
        for (unsigned i = 0; i < 40; ++i)
            mParameterSlots.emplace_back(i == 0 ? 1.0f : 0.0f);
    }

    using TLMAbstractDSP::process;

    void process(TLMAudioBuffer<float>* in, TLMAudioBuffer<float>* out, TLMAudioBuffer<float>*, unsigned n,
                 bool) override
    {
        mLog.add({mNode, Call::Process, n, mParameterSlots[0].mChanged, mParameterSlots[0].mValue});
        for (unsigned c = 0; c < out->mNumChannels; ++c)
        {
            const float* src = in->mChannels[c < in->mNumChannels ? c : 0];
            for (unsigned i = 0; i < n; ++i)
                out->mChannels[c][i] = src[i] * mGain;
        }
    }

    void postProcess(TLMAudioBuffer<float>*, unsigned n) override { mLog.add({mNode, Call::PostProcess, n, false, 0}); }

    void tick() override
    {
        mLog.add({mNode, Call::Tick, 0, false, 0});
        TLMAbstractDSP::tick();
    }

    void tock() override
    {
        mLog.add({mNode, Call::Tock, 0, false, 0});
        TLMAbstractDSP::tock();
    }

    void reset() override
    {
        mLog.add({mNode, Call::Reset, 0, false, 0});
        TLMAbstractDSP::reset();
    }

    void resetOnPlayback() override { mLog.add({mNode, Call::ResetOnPlayback, 0, false, 0}); }

    float mGain = 0.5f;

private:
    CallLog& mLog;
    int mNode;
};

} // namespace tlm_test
