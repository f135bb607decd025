#include "os/Log.h"

#include <algorithm>
#include <cstdio>

namespace tlm::os
{
namespace
{
// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0 when
// the bytes there are not one: overlong forms, surrogates and code points
// past U+10FFFF are not.
std::size_t sequenceLength (const std::string& text, std::size_t at)
{
    const auto byte = [&] (std::size_t i) { return (unsigned char) text[i]; };
    const auto lead = byte (at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }
    else
        return 0;
    if (at + length > text.size())
        return 0;
    if (byte (at + 1) < low || byte (at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte (at + i) < 0x80 || byte (at + i) > 0xbf)
            return 0;
    return length;
}
// The code point of the well-formed sequence of `length` bytes at `at`.
unsigned codePoint (const std::string& text, std::size_t at, std::size_t length)
{
    static const unsigned leadMask[] = { 0, 0x7f, 0x1f, 0x0f, 0x07 };
    unsigned point = (unsigned char) text[at] & leadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        point = (point << 6) | ((unsigned char) text[at + i] & 0x3f);
    return point;
}

// Characters that change how a terminal shows what follows them: C1
// controls, line and paragraph separators, and bidirectional overrides.
bool isControl (unsigned point)
{
    return (point >= 0x80 && point <= 0x9f) || point == 0x61c || point == 0x200e || point == 0x200f
           || (point >= 0x2028 && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}
} // namespace

std::string printable (const std::string& text)
{
    static const char* const digits = "0123456789abcdef";
    std::string out;
    out.reserve (text.size());
    for (std::size_t at = 0; at < text.size();)
    {
        const auto c = (unsigned char) text[at];
        const auto length = sequenceLength (text, at);
        if ((length > 1 && ! isControl (codePoint (text, at, length))) || (length == 1 && c >= 0x20 && c != 0x7f && c != '\\'))
        {
            out.append (text, at, length);
            at += length;
            continue;
        }
        // Each byte of a character that is escaped, or the lone byte that
        // is not one.
        for (std::size_t i = 0; i < std::max<std::size_t> (length, 1); ++i)
        {
            const auto byte = (unsigned char) text[at + i];
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0x0f];
        }
        at += std::max<std::size_t> (length, 1);
    }
    return out;
}

void logLine (const std::string& text)
{
    const auto line = "Quarvel: " + printable (text) + "\n";
    std::fputs (line.c_str(), stderr);
}
} // namespace tlm::os
