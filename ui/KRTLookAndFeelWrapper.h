#pragma once

#include "KRTLookAndFeel.h"

/**
 * Holder of the process-wide look-and-feel, the target type of
 * juce::SharedResourcePointer: the first holder makes the look-and-feel and
 * JUCE's default, the last one hands JUCE back its own and destroys it.
 * Message thread.
 */
class KRTLookAndFeelWrapper
{
public:
    KRTLookAndFeelWrapper() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~KRTLookAndFeelWrapper() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    KRTLookAndFeelWrapper (const KRTLookAndFeelWrapper&) = delete;
    KRTLookAndFeelWrapper& operator= (const KRTLookAndFeelWrapper&) = delete;

    KRTLookAndFeel lookAndFeel;
};
