#pragma once

#include <cstddef>
#include <string>

namespace tlm::os
{
/** A whole text file read into memory. */
struct TextFile
{
    enum Status
    {
        Read,       ///< `text` holds the file
        Missing,    ///< no such file
        TooLarge,   ///< larger than the limit; `text` is empty
        NotRegular, ///< a pipe, device, socket or folder: read as absent and never replaced
        Unreadable, ///< any other error; `text` is empty
    };

    Status status = Missing;
    std::string text;
};

/** Reads the file at `path` whole, refusing files larger than `maxBytes`.
    Opens without blocking and reads regular files only, so a pipe or a
    device at the path can never stall the caller. Never throws except
    std::bad_alloc. Any thread. */
TextFile readTextFile (const std::string& path, std::size_t maxBytes);
} // namespace tlm::os
