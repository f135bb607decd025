#pragma once

#include <cstdint>

namespace KRTLanguage
{
/** An interface language. The numbers are stored in preferences; never reorder. */
enum Language : std::int32_t
{
    English = 0,
    Korean = 1,
    Japanese = 2,
    Portuguese = 3,
    French = 4,
    Italian = 5,
    Spanish = 6,
    Arabic = 7,
    ChineseSimplified = 8,
    ChineseTraditional = 9,
    Asemic = 10,
    Hebrew = 11,
    None = 12,
};

/** The language code that keys translated texts ("en", "zh-Hans", "zxx" ...);
    the empty text for a value outside the enumeration. Any thread. */
constexpr const char* code (Language language)
{
    switch (language)
    {
        case English:            return "en";
        case Korean:             return "ko";
        case Japanese:           return "ja";
        case Portuguese:         return "pt";
        case French:             return "fr";
        case Italian:            return "it";
        case Spanish:            return "es";
        case Arabic:             return "ar";
        case ChineseSimplified:  return "zh-Hans";
        case ChineseTraditional: return "zh-Hant";
        case Asemic:             return "zxx";
        case Hebrew:             return "he";
        case None:               return "none";
    }
    return "";
}
} // namespace KRTLanguage
