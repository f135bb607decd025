#pragma once

#include "os/SafeFileWriter.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace tlm::os
{
/** Parses a file's text into its document; std::nullopt (or an exception)
    when the text is not a document of the file's kind. */
using ParseDocument = std::function<std::optional<nlohmann::json> (const std::string& text)>;

/**
 * The writer's backup "<file>.bak" parsed, when it is a regular file within
 * the writer's limit and parses; std::nullopt otherwise. Using it is noted in
 * the log. For a file that is there but does not parse: its backup holds the
 * last version that did. Any thread; blocks on disk; allocates.
 */
std::optional<nlohmann::json> readBackup (const SafeFileWriter& writer, const ParseDocument& parse);

/**
 * The document of the file that `writer` keeps, as its readers see it: the
 * file parsed; when the file is there but does not parse or is larger than
 * the writer's limit, its backup when that parses (readBackup). std::nullopt
 * when the file is missing, is not a regular file, or neither parses.
 * `fileText`, when given, receives the file's text when it was read (also
 * one that does not parse), else std::nullopt: for what describes that very
 * text. Removes the leftovers of killed writers first (removeLeftovers).
 * Any thread; blocks on disk; allocates.
 */
std::optional<nlohmann::json> readParsed (const SafeFileWriter& writer, const ParseDocument& parse,
                                          std::optional<std::string>* fileText = nullptr);
} // namespace tlm::os
