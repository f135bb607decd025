#include "os/Log.h"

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
        if (length > 1 || (length == 1 && c >= 0x20 && c != 0x7f && c != '\\'))
        {
            out.append (text, at, length);
            at += length;
            continue;
        }
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 0x0f];
        ++at;
    }
    return out;
}

void logLine (const std::string& text)
{
    const auto line = "Quarvel: " + printable (text) + "\n";
    std::fputs (line.c_str(), stderr);
}
} // namespace tlm::os
