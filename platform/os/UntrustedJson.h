#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace tlm::os
{
/**
 * Parses JSON text that comes from outside the plug-in (a preset file, a
 * preference file) strictly: no comments, any syntax error rejects the whole
 * text. Texts longer than `maxBytes` or nesting arrays and objects deeper than
 * `maxDepth` are rejected before parsing, so a hostile file can neither
 * exhaust memory nor the stack of the recursive serialiser and destructor.
 *
 * Throws nlohmann::json::exception (syntax) or std::runtime_error (limits).
 * Any thread; allocates.
 */
nlohmann::json parseUntrustedJson (const std::string& text, std::size_t maxBytes, std::size_t maxDepth);

/** The deepest nesting of arrays and objects in `text`, ignoring brackets
    inside strings; stops counting once `limit` is passed. */
std::size_t jsonNestingDepth (const std::string& text, std::size_t limit);
} // namespace tlm::os
