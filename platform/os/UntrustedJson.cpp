/*
 * Rejects text that is too long or nested too deeply before parsing it strictly. The depth scan is
 * a cheap single pass that skips quoted text, so brackets inside strings are not counted.
 */
#include "os/UntrustedJson.h"

#include <stdexcept>

namespace tlm::os
{
std::size_t jsonNestingDepth (const std::string& text, std::size_t limit)
{
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > deepest)
                deepest = depth;
            // Stops as soon as the limit is passed: with limit 2, "[[[[" returns 3 at the third
            // bracket without reading further.
            if (deepest > limit)
                return deepest;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

nlohmann::json parseUntrustedJson (const std::string& text, std::size_t maxBytes, std::size_t maxDepth)
{
    if (text.size() > maxBytes)
        throw std::runtime_error ("JSON text too large");
    if (jsonNestingDepth (text, maxDepth) > maxDepth)
        throw std::runtime_error ("JSON nested too deeply");
    // No callback, throw on error, and do not skip comments.
    return nlohmann::json::parse (text, nullptr, true, false);
}
} // namespace tlm::os
