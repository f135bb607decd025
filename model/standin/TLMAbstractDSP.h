#pragma once

// Stand-in for the DSP interface until the signal-processing library exists:
// only the operations the plug-in model calls today. Replace this file with
// the real interface when it lands.

class KRTMetaParameter;

/** The DSP interface, as far as the plug-in model uses it. */
class TLMAbstractDSP
{
public:
    virtual ~TLMAbstractDSP() = default;

    /** Called when `source`, a DSP trigger, was set; the DSP may set `target`
        through setMetaValue. Runs on the thread that set the trigger. The base
        version does nothing. */
    virtual void handleMetaParameterChange (KRTMetaParameter* target, const KRTMetaParameter* source)
    {
        (void) target;
        (void) source;
    }
};
