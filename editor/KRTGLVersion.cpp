/*
 * Reads the leading decimal of an OpenGL version text with locale-independent `std::from_chars`
 * and compares it with 3.2.
 */
#include "KRTGLVersion.h"

#include <charconv>
#include <cstring>

double KRTGLVersion::parse (const char* text) noexcept
{
    if (text == nullptr)
        return 0.0;
    const char* end = std::strchr (text, ' ');
    if (end == nullptr)
        end = text + std::strlen (text);
    double value = 0.0;
    // Parsing stops at the first non-number character, so "3.3.0" gives 3.3.
    const auto result = std::from_chars (text, end, value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0;
}

bool KRTGLVersion::isUsable (const char* text) noexcept
{
    return parse (text) >= 3.2;
}
