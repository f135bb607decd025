#pragma once

#include <juce_core/juce_core.h>

/**
 * The product's own web addresses: the product page (the root of every
 * preset URL, the manual and the links the window opens) and the manual.
 * Pure functions of constants; any thread; allocate only their results.
 */
class KRTProductLinks
{
public:
    /** The product page, without a trailing "/". */
    static constexpr const char* productPage = "https://www.tallowmere.com/quarvel";
    /** The same page on the short domain (".com" written ".co"), which a
        pasted URL may carry. */
    static constexpr const char* productPageShort = "https://www.tallowmere.co/quarvel";
    /** The version a preset URL is written for. */
    static constexpr const char* urlVersion = "3.9.4";

    /** The manual: the product page followed by "/manual/3.9". */
    static juce::String manual();
    /** The manual at `anchor` ("#" + anchor); the manual itself for an empty anchor. */
    static juce::String manualAt (const juce::String& anchor);

    /** The help page on copying and pasting preset URLs, which the preset
        dialogs' "?" opens: the product page followed by "/help/preset-urls". */
    static juce::String presetURLHelp();

    /** True when `text` contains the product page in either spelling (the
        test that enables the paste item). */
    static bool mentionsProductPage (const juce::String& text);

    /** True when `url` is an address the window may open: it starts with the
        product page (either spelling) followed by "/", "?" or "#" or nothing
        else, is at most `maxLength` characters, and holds only ASCII letters,
        digits and "-._~:/?#@&=+,%" (nothing a shell or a desktop launcher
        could read as more than an address). */
    static bool isOwnAddress (const juce::String& url);

    /** Longest address the window opens or pastes, in characters. */
    static constexpr int maxLength = 4096;
};
