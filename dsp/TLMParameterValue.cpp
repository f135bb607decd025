#include "dsp/TLMParameterValue.h"

template <typename T>
TLMParameterValue<T>::TLMParameterValue(T v) noexcept
    : mValue(v), mPrevious(v), mChanged(true), mIncreased(false), mDecreased(false)
{
}

template <typename T>
void TLMParameterValue<T>::assign(T x) noexcept
{
    // Written as "not equal" on purpose: NaN compares unequal to everything,
    // including itself, so it always counts as a change.
    if (x == mValue)
        return;
    const T old = mValue;
    mPrevious = old;
    mValue = x;
    mIncreased = mIncreased || x > old;
    mDecreased = mDecreased || x < old;
    mChanged = true;
}

template class TLMParameterValue<float>;
template class TLMParameterValue<bool>;
