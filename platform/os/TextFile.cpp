#include "os/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tlm::os
{
TextFile readTextFile (const std::string& path, std::size_t maxBytes)
{
    TextFile result;
    // Opening a pipe for reading waits for a writer unless it is opened
    // without blocking; a device may block or act on open. What is not a
    // regular file is never read.
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? TextFile::Missing
                        : errno == ENXIO                    ? TextFile::NotRegular
                                                            : TextFile::Unreadable;
        return result;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close (fd); }
    } closer { fd };

    struct stat info {};
    if (::fstat (fd, &info) != 0)
    {
        result.status = TextFile::Unreadable;
        return result;
    }
    if (! S_ISREG (info.st_mode))
    {
        result.status = TextFile::NotRegular;
        return result;
    }
    if ((std::size_t) info.st_size > maxBytes)
    {
        result.status = TextFile::TooLarge;
        return result;
    }
    const int flags = ::fcntl (fd, F_GETFL);
    if (flags >= 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    // Read to the end rather than trusting the size: the file may change.
    std::vector<char> buffer (64 * 1024);
    for (;;)
    {
        const auto got = ::read (fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            result.status = TextFile::Unreadable;
            result.text.clear();
            return result;
        }
        if (got == 0)
            break;
        result.text.append (buffer.data(), (std::size_t) got);
        if (result.text.size() > maxBytes)
        {
            result.status = TextFile::TooLarge;
            result.text.clear();
            return result;
        }
    }
    result.status = TextFile::Read;
    return result;
}
} // namespace tlm::os
