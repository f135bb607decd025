#pragma once
// A processor whose host listener records what a host hears from the
// parameters (gesture begin, values, gesture end), and synthetic input events.

#include "KRTAudioParameter.h"
#include "KRTAudioProcessor.h"
#include "TLM0029ParameterConversions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>
#include <vector>

// Parameter indices the control tests share.
constexpr int trimGain = 9;   // "Trim Gain", -96 ... 24 dB
constexpr int meterMode = 15; // five choices

/** What the host heard, one line per call: "begin 37", "value 37 1100",
    "end 37" (values as raw parameter values, rounded to 0.01). */
struct HostLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const float raw = TLM0029PercentageToParameterFloatValue ((std::uint32_t) index, value);
        lines.push_back ("value " + std::to_string (index) + " " + juce::String (std::round (raw * 100.0f) / 100.0f).toStdString());
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        lines.push_back ("begin " + std::to_string (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        lines.push_back ("end " + std::to_string (index));
    }
    std::vector<std::string> take()
    {
        auto out = lines;
        lines.clear();
        return out;
    }
    std::vector<std::string> lines;
};

/** The plug-in's processor with a recording host listener. */
struct HostedProcessor
{
    HostedProcessor() { processor.addListener (&log); }
    ~HostedProcessor() { processor.removeListener (&log); }

    KRTAudioParameter& parameter (int index)
    {
        return *dynamic_cast<KRTAudioParameter*> (processor.getParameters()[index]);
    }
    /** Sets parameter `index` to raw value `raw` and forgets what the host heard. */
    void setRaw (int index, float raw)
    {
        parameter (index).setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage ((std::uint32_t) index, raw));
        log.take();
    }
    float raw (int index) { return parameter (index).getRawValue(); }

    KRTAudioProcessor processor;
    HostLog log;
};

/** A mouse event on `c` at `p` with `mods`, at `ms` on the event clock. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, juce::int64 ms,
                                 int clicks = 1, bool dragged = false, juce::Point<float> downAt = {})
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time (ms), dragged ? downAt : p, juce::Time (ms), clicks, dragged);
}

/** Wheel details: smooth (trackpad) or plain. */
inline juce::MouseWheelDetails wheelOf (float dx, float dy, bool smooth)
{
    juce::MouseWheelDetails w;
    w.deltaX = dx;
    w.deltaY = dy;
    w.isReversed = false;
    w.isSmooth = smooth;
    w.isInertial = false;
    return w;
}
