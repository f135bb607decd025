/*
 * Builds a control whose only configured behaviour is gesture handling; every other config field
 * keeps its default.
 */
#include "KRTBlankControl.h"

namespace
{
KRTControl::KRTControlConfig blankConfig()
{
    KRTControl::KRTControlConfig config;
    config.gestures = true;
    return config;
}
} // namespace

KRTBlankControl::KRTBlankControl (KRTAudioParameter& parameter, unsigned index) : KRTControl (parameter, index, blankConfig())
{
}
