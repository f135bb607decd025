#pragma once

#include <juce_core/juce_core.h>

/** A framework string from a static 8-bit text read as Latin-1 (each byte one
    character); null gives the empty string. Allocates. */
inline juce::String QZLatin1 (const char* text)
{
    juce::String result;
    if (text == nullptr)
        return result;
    for (auto* c = reinterpret_cast<const unsigned char*> (text); *c != 0; ++c)
        result += juce::String::charToString (static_cast<juce::juce_wchar> (*c));
    return result;
}
