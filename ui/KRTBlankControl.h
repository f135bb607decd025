#pragma once

#include "KRTControl.h"

/**
 * The control of a parameter that has no place on screen: it holds the
 * parameter's entry in the editor's list of controls (entry i is the control
 * of parameter i) with no rectangle, container, tab position or connections.
 * It takes no typed entry; a press would wrap a host gesture, as the other
 * controls' presses do.
 *
 * Message thread.
 */
class KRTBlankControl : public KRTControl
{
public:
    /** The blank control of parameter `index`, bound to `parameter`.
        Allocates. */
    KRTBlankControl (KRTAudioParameter& parameter, unsigned index);
};
