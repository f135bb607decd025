#pragma once

#include "TLMAtomicWeakPtr.h"

#include <atomic>
#include <cstdint>
#include <map>

class TLMPublicDSP;

/**
 * The linkable part of a host parameter: which parameters it notifies when it
 * is set (its targets) and which notify it (its sources).
 *
 * Two kinds of link exist in this product: the "Left/Right Link" switch makes
 * each right-channel parameter follow its left counterpart, and the apply
 * triggers hand their rise to the DSP, which then sets a trim. The maps are
 * built once by the processor's constructor and only read afterwards; they hold
 * plain pointers to parameters that live as long as the processor.
 */
class KRTMetaParameter
{
public:
    /** What this parameter is to the parameters it is linked with. */
    enum MetaKind : std::int32_t
    {
        Plain = 0,
        Leader = 1,     ///< followers copy it while the link switch is on
        LinkSwitch = 2, ///< turns following on and off
        DSPTrigger = 3, ///< the DSP acts on its rise
    };

    /** The value last set on the parameter and the raw value it replaced. */
    struct Change
    {
        float value;    ///< normalised value of the new (coerced) raw value
        float replaced; ///< raw value before the change
    };

    /** `id` is the parameter index; `startNormalised` seeds `lastChange`. */
    KRTMetaParameter (std::uint32_t id, float startNormalised);
    virtual ~KRTMetaParameter();

    KRTMetaParameter (const KRTMetaParameter&) = delete;
    KRTMetaParameter& operator= (const KRTMetaParameter&) = delete;

    /** Sets the value as a link would: through the host when `notifyHost`,
        otherwise silently. Thread of the caller. */
    virtual void setMetaValue (float normalised, bool notifyHost) = 0;

    /** Called on a target by source `sourceId` that was just set, on the
        setting thread. */
    virtual void handleMetaChange (std::uint32_t sourceId) = 0;

    /** Records this parameter as a source of each of its targets. Message thread,
        during construction only. */
    void syncMetaParams();

    /** The parameter index. */
    const std::uint32_t metaId;
    /** A MetaKind. */
    std::int32_t metaKind = Plain;
    /** Parameters that this one notifies when it is set, by index. */
    std::map<std::uint32_t, KRTMetaParameter*> metaTargets;
    /** Parameters that notify this one, by index. */
    std::map<std::uint32_t, KRTMetaParameter*> metaSources;
    /** Cleared while this parameter follows a leader: it then ignores values
        set on itself. Written by the setting thread, read by any. */
    std::atomic<bool> metaEnabled { true };
    /** Written as one unit by the setting thread; read by targets and the DSP. */
    std::atomic<Change> lastChange;
    /** The DSP holder, replaced whenever the DSP is built. */
    TLMAtomicWeakPtr<TLMPublicDSP> dspHolder;
};
