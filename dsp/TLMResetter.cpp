/*
 * Keeps reset closures in append order and runs them in that order.
 */
#include "dsp/TLMResetter.h"

#include <utility>

void TLMResetter::append(std::function<void()> closure)
{
    mClosures.push_back(std::move(closure));
}

void TLMResetter::run() const
{
    for (const auto& closure : mClosures)
        closure();
}
