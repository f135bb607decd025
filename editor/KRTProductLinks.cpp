/*
 * Builds the manual and help addresses from the product page constant and checks texts against
 * both spellings of it. There is a loose containment test for enabling paste, and a strict test
 * for addresses the window may open.
 */
#include "KRTProductLinks.h"

juce::String KRTProductLinks::manual()
{
    return juce::String (productPage) + "/manual/3.9";
}

juce::String KRTProductLinks::manualAt (const juce::String& anchor)
{
    return anchor.isEmpty() ? manual() : manual() + "#" + anchor;
}

juce::String KRTProductLinks::presetURLHelp()
{
    return juce::String (productPage) + "/help/preset-urls";
}

bool KRTProductLinks::mentionsProductPage (const juce::String& text)
{
    return text.contains (productPage) || text.contains (productPageShort);
}

bool KRTProductLinks::isOwnAddress (const juce::String& url)
{
    if (url.length() > maxLength)
        return false;
    // A character passes if it is an ASCII letter or digit; anything else, including a space or a
    // non-ASCII letter, must appear in the punctuation list.
    for (const juce::juce_wchar c : url)
        if (! juce::CharacterFunctions::isLetterOrDigit (c) || c >= 0x80)
            if (juce::String ("-._~:/?#@&=+,%").indexOfChar (c) < 0)
                return false;
    for (const char* page : { productPage, productPageShort })
    {
        if (! url.startsWith (page))
            continue;
        const auto rest = url.substring ((int) std::strlen (page));
        // Requiring a separator or the end rejects a longer page name that merely begins with the
        // product page's text, such as the page followed by "x".
        if (rest.isEmpty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#')
            return true;
    }
    return false;
}
