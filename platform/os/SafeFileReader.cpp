/*
 * Reads a document kept by SafeFileWriter and falls back to its ".bak" backup when the file is
 * there but unusable. An exception from the parser counts as text that does not parse, so callers
 * only ever see a document or std::nullopt.
 */
#include "os/SafeFileReader.h"

#include "os/Log.h"

#include <exception>

namespace tlm::os
{
namespace
{
std::optional<nlohmann::json> tryParse (const ParseDocument& parse, const std::string& text)
{
    try
    {
        return parse (text);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}
} // namespace

std::optional<nlohmann::json> readBackup (const SafeFileWriter& writer, const ParseDocument& parse)
{
    // The backup is read under the same size limit, so an oversized or non-regular backup also
    // gives std::nullopt.
    const auto backup = readTextFile (writer.backupPath(), writer.limit());
    if (backup.status != TextFile::Read)
        return std::nullopt;
    auto document = tryParse (parse, backup.text);
    if (document)
        logLine (writer.targetPath() + " cannot be read; reading its backup " + writer.backupPath());
    return document;
}

std::optional<nlohmann::json> readParsed (const SafeFileWriter& writer, const ParseDocument& parse,
                                          std::optional<std::string>* fileText)
{
    // Leftovers go only when the lock is free at once; a running writer's temporary files are left
    // alone.
    writer.removeLeftovers();
    const auto file = readTextFile (writer.targetPath(), writer.limit());
    if (fileText != nullptr)
        *fileText = file.status == TextFile::Read ? std::optional<std::string> (file.text) : std::nullopt;
    if (file.status == TextFile::Read)
        if (auto document = tryParse (parse, file.text))
            return document;
    // Missing or non-regular files skip the backup: a file deleted by hand reads as nothing even
    // while its ".bak" remains.
    if (file.status == TextFile::Read || file.status == TextFile::TooLarge)
        return readBackup (writer, parse);
    return std::nullopt;
}
} // namespace tlm::os
