#include "os/SafeFileWriter.h"

#include "os/Log.h"
#include "os/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace tlm::os
{
namespace
{
std::string systemError (const std::string& what, int error)
{
    return what + ": " + std::strerror (error);
}

std::string fileName (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Closes a descriptor when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor (int descriptor) : fd (descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return fd; }
    int release() noexcept
    {
        const int result = fd;
        fd = -1;
        return result;
    }

private:
    int fd;
};

// Holds an exclusive flock on the lock file; released when the descriptor closes.
bool lockExclusive (int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        if (flock (fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void syncFolder (const std::string& folder)
{
    Descriptor dir (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync (dir.get());
}

// The temporary file names a change makes: "<prefix>.tmp-" and six letters
// or digits (mkostemp).
bool isTemporaryName (const std::string& name, std::size_t from)
{
    static const std::string tmp = ".tmp-";
    if (name.size() != from + tmp.size() + 6 || name.compare (from, tmp.size(), tmp) != 0)
        return false;
    for (std::size_t i = from + tmp.size(); i < name.size(); ++i)
        if (! std::isalnum ((unsigned char) name[i]))
            return false;
    return true;
}

// Whether `name` is a temporary file of a change of the file `base`: of the
// file itself, of its backup, or of a copy set aside (".corrupt-<time>[-n]").
bool isLeftoverOf (const std::string& name, const std::string& base)
{
    const std::string own = "." + base;
    if (name.compare (0, own.size(), own) != 0)
        return false;
    const std::string backup = ".bak", aside = ".corrupt-";
    if (isTemporaryName (name, own.size()))
        return true;
    if (name.compare (own.size(), backup.size(), backup) == 0 && isTemporaryName (name, own.size() + backup.size()))
        return true;
    if (name.compare (own.size(), aside.size(), aside) != 0)
        return false;
    auto end = own.size() + aside.size();
    while (end < name.size() && (std::isdigit ((unsigned char) name[end]) || name[end] == '-'))
        ++end;
    return end > own.size() + aside.size() && isTemporaryName (name, end);
}

// A size for messages, exact to the byte so that two sizes never read the
// same: "512 bytes", "16777216 bytes (16 MiB)".
std::string sizeText (std::size_t bytes)
{
    constexpr std::size_t mebibyte = 1u << 20;
    const auto exact = std::to_string (bytes) + " bytes";
    if (bytes < mebibyte || bytes % mebibyte != 0)
        return exact;
    return exact + " (" + std::to_string (bytes / mebibyte) + " MiB)";
}

// Reads a run of 1 to 19 digits at `at` (no overflow); std::nullopt when there is none.
std::optional<unsigned long long> readDigits (const std::string& text, std::size_t& at)
{
    const auto start = at;
    unsigned long long value = 0;
    while (at < text.size() && at - start < 19 && std::isdigit ((unsigned char) text[at]))
        value = value * 10 + (unsigned long long) (text[at++] - '0');
    if (at == start || (at < text.size() && std::isdigit ((unsigned char) text[at])))
        return std::nullopt;
    return value;
}

// Where a copy set aside stands in time: (seconds, n) for "-<n>" after the seconds, else (seconds, 0).
using AsideOrder = std::pair<unsigned long long, unsigned long long>;

// For a name of the writer's own naming of copies set aside beside `base`,
// "<base>.corrupt-<seconds>" or "<base>.corrupt-<seconds>-<n>" and nothing
// else: its order.
std::optional<AsideOrder> setAsideOrder (const std::string& name, const std::string& base)
{
    const auto prefix = base + ".corrupt-";
    if (name.compare (0, prefix.size(), prefix) != 0)
        return std::nullopt;
    auto at = prefix.size();
    const auto seconds = readDigits (name, at);
    if (! seconds)
        return std::nullopt;
    if (at == name.size())
        return AsideOrder (*seconds, 0);
    if (name[at++] != '-')
        return std::nullopt;
    const auto n = readDigits (name, at);
    if (! n || at != name.size())
        return std::nullopt;
    return AsideOrder (*seconds, *n);
}

// The entries beside `target` named as copies set aside (of any kind), newest first.
std::vector<std::pair<AsideOrder, std::string>> setAsideEntries (const std::string& target)
{
    std::vector<std::pair<AsideOrder, std::string>> entries;
    const auto folder = parentFolder (target);
    const auto base = fileName (target);
    if (DIR* dir = ::opendir (folder.c_str()))
    {
        while (const auto* entry = ::readdir (dir))
            if (const auto order = setAsideOrder (entry->d_name, base))
                entries.emplace_back (*order, folder + "/" + entry->d_name);
        ::closedir (dir);
    }
    std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    return entries;
}

// A name beside `target` that no entry has, newer than every copy set aside
// in the same second (removing old copies never frees a name that would
// then sort among the oldest): "<target>.corrupt-<seconds>[-n]".
std::string setAsideName (const std::string& target)
{
    const auto seconds = (unsigned long long) std::time (nullptr);
    const auto base = target + ".corrupt-" + std::to_string (seconds);
    std::optional<unsigned long long> last;
    for (const auto& entry : setAsideEntries (target))
        if (entry.first.first == seconds)
            last = std::max (last.value_or (0), entry.first.second);
    auto n = last ? *last + 1 : 0;
    auto name = n == 0 ? base : base + "-" + std::to_string (n);
    struct stat info {};
    while (::lstat (name.c_str(), &info) == 0)
        name = base + "-" + std::to_string (++n);
    return name;
}

// Whether the regular files `a` and `b` hold the same bytes.
bool sameBytes (const std::string& a, const std::string& b)
{
    Descriptor first (::open (a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    Descriptor second (::open (b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat one {}, two {};
    if (first.get() < 0 || second.get() < 0 || ::fstat (first.get(), &one) != 0 || ::fstat (second.get(), &two) != 0
        || ! S_ISREG (one.st_mode) || ! S_ISREG (two.st_mode) || one.st_size != two.st_size)
        return false;
    std::vector<char> left (64 * 1024), right (64 * 1024);
    for (;;)
    {
        const auto got = ::read (first.get(), left.data(), left.size());
        if (got <= 0)
            return got == 0;
        for (ssize_t at = 0; at < got;)
        {
            const auto other = ::read (second.get(), right.data() + at, (std::size_t) (got - at));
            if (other <= 0)
                return false;
            at += other;
        }
        if (std::memcmp (left.data(), right.data(), (std::size_t) got) != 0)
            return false;
    }
}

// A copy set aside beside `target` that is `source` itself (a second name)
// or holds its bytes.
std::optional<std::string> keptAlready (const std::string& source, const std::string& target)
{
    struct stat file {};
    if (::stat (source.c_str(), &file) != 0)
        return std::nullopt;
    for (const auto& entry : setAsideEntries (target))
    {
        struct stat copy {};
        if (::lstat (entry.second.c_str(), &copy) != 0 || ! S_ISREG (copy.st_mode))
            continue;
        if ((copy.st_dev == file.st_dev && copy.st_ino == file.st_ino)
            || (copy.st_size == file.st_size && sameBytes (source, entry.second)))
            return entry.second;
    }
    return std::nullopt;
}

// Removes the copies set aside beside `target` but the newest `keep`
// different ones, `kept` among them. Copies of one file or of the same bytes
// count as one (removing a second name frees nothing, and a second copy of
// the same bytes keeps nothing more), and only regular files of the writer's
// own naming are removed.
void removeOldSetAsideCopies (const std::string& target, const std::vector<std::string>& kept, std::size_t keep)
{
    struct Copy
    {
        std::string path;
        struct stat info;
    };
    std::vector<Copy> different;
    const auto sameAs = [] (const Copy& copy, const std::string& path, const struct stat& info) {
        return (copy.info.st_dev == info.st_dev && copy.info.st_ino == info.st_ino)
               || (copy.info.st_size == info.st_size && sameBytes (copy.path, path));
    };
    for (const auto& entry : setAsideEntries (target))
    {
        struct stat info {};
        if (::lstat (entry.second.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;
        const bool isKept = std::find (kept.begin(), kept.end(), entry.second) != kept.end();
        const bool seen = std::any_of (different.begin(), different.end(),
                                       [&] (const Copy& copy) { return sameAs (copy, entry.second, info); });
        if (seen || isKept || different.size() < keep)
        {
            if (! seen)
                different.push_back ({ entry.second, info });
        }
        else
            ::unlink (entry.second.c_str());
    }
}

// Why `folder` cannot hold the file when one of its folders is a link to
// something not there (a drive or share not mounted); empty otherwise.
std::string missingLinkedFolder (const std::string& folder)
{
    for (auto path = folder;; path = parentFolder (path))
    {
        struct stat link {}, target {};
        if (::lstat (path.c_str(), &link) == 0 && S_ISLNK (link.st_mode) && ::stat (path.c_str(), &target) != 0)
        {
            std::vector<char> text ((std::size_t) PATH_MAX);
            const auto length = ::readlink (path.c_str(), text.data(), text.size() - 1);
            const std::string to = length > 0 ? std::string (text.data(), (std::size_t) length) : std::string ("?");
            return "the folder " + path + " links to " + to
                   + ", which is not there (a drive or share not mounted?); the link is left as it is";
        }
        const auto parent = parentFolder (path);
        if (parent == path || parent == ".")
            return {};
    }
}

// The lock file of the file `target`: hidden beside it.
std::string lockFileOf (const std::string& target)
{
    return parentFolder (target) + "/." + fileName (target) + ".lock";
}
} // namespace

FileIo FileIo::system()
{
    return { &::write, &::fsync, &::link };
}

SafeFileWriter::SafeFileWriter (std::string path, std::size_t limit, FileIo fileIo, std::chrono::milliseconds timeout)
    : filePath (std::move (path)), io (fileIo), maxBytes (limit), lockTimeout (timeout)
{
}

std::string SafeFileWriter::targetPath() const
{
    return resolveTarget (nullptr).value_or (filePath);
}

std::optional<std::string> SafeFileWriter::resolveTarget (std::string* why) const
{
    // Replacing a symbolic link would cut it from the file it points to (a
    // synchronised folder, say): replace the file it points to instead.
    char resolved[PATH_MAX];
    if (::realpath (filePath.c_str(), resolved) != nullptr)
        return std::string (resolved);

    // Nothing there, or a link to a file that is not there yet: follow the
    // links to the name a write creates.
    constexpr int maxLinks = 40;
    std::string path = filePath;
    int links = 0;
    for (struct stat info {}; ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode); ++links)
    {
        if (links == maxLinks)
        {
            if (why != nullptr)
                *why = filePath + " is a chain of links that does not end";
            return std::nullopt;
        }
        std::vector<char> text ((std::size_t) PATH_MAX);
        const auto length = ::readlink (path.c_str(), text.data(), text.size());
        if (length <= 0 || (std::size_t) length >= text.size())
        {
            if (why != nullptr)
                *why = systemError ("cannot read the link " + path, length < 0 ? errno : ENAMETOOLONG);
            return std::nullopt;
        }
        const std::string next (text.data(), (std::size_t) length);
        path = next.front() == '/' ? next : parentFolder (path) + "/" + next;
    }
    if (links == 0)
        return filePath;

    // The file is made where the link points only when that folder is there:
    // a folder not mounted is not made in its place, and the link stays.
    const auto folder = parentFolder (path);
    struct stat info {};
    if (::realpath (folder.c_str(), resolved) != nullptr && ::stat (resolved, &info) == 0 && S_ISDIR (info.st_mode))
        return std::string (resolved) + "/" + fileName (path);
    if (why != nullptr)
        *why = filePath + " links to " + path + ", but the folder " + folder
               + " is not there (a drive or share not mounted?); the link is left as it is";
    return std::nullopt;
}

std::string SafeFileWriter::backupPath() const
{
    return targetPath() + ".bak";
}

void SafeFileWriter::removeLeftovers() const
{
    // Without a lock file no change ever ran here.
    const auto target = targetPath();
    Descriptor lock (::open (lockPath().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (lock.get() >= 0 && flock (lock.get(), LOCK_EX | LOCK_NB) == 0)
        removeLeftoversWhileLocked (target);
}

void SafeFileWriter::removeLeftoversWhileLocked (const std::string& target) const
{
    const auto folder = parentFolder (target);
    const auto base = fileName (target);
    DIR* dir = ::opendir (folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> leftovers;
    while (const auto* entry = ::readdir (dir))
        if (isLeftoverOf (entry->d_name, base))
            leftovers.push_back (folder + "/" + entry->d_name);
    ::closedir (dir);
    for (const auto& path : leftovers)
    {
        struct stat info {};
        if (::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode))
            ::unlink (path.c_str());
    }
}

std::string SafeFileWriter::lockPath() const
{
    return lockFileOf (targetPath());
}

SafeFileWriter::Result SafeFileWriter::change (const Change& change) const
{
    return run (
        [&] (const Current& current) {
            return change (current.status == Current::Read ? std::optional<std::string> (current.text) : std::nullopt);
        },
        false);
}

SafeFileWriter::Result SafeFileWriter::revise (const Revision& revision) const
{
    return run (revision, true);
}

SafeFileWriter::Result SafeFileWriter::run (const Revision& revision, bool tooLargeReachesRevision) const
{
    Result result;
    const auto folder = parentFolder (filePath);
    if (! createFolders (folder))
    {
        const int error = errno;
        result.message = missingLinkedFolder (folder);
        if (result.message.empty())
            result.message = systemError ("cannot create " + folder, error);
        return result;
    }

    const auto resolved = resolveTarget (&result.message);
    if (! resolved)
        return result;
    const auto& target = *resolved;
    // A pipe, device or folder in the way is never replaced, and nothing is
    // made beside it: a lock file beside a link's device would land in /dev.
    struct stat existing {};
    if (::stat (target.c_str(), &existing) == 0 && ! S_ISREG (existing.st_mode))
    {
        result.message = target + " is not a regular file";
        return result;
    }

    // A link where the lock file goes is never followed: the lock would be
    // taken on whatever it points to, or made where it points.
    const auto lockFile = lockFileOf (target);
    Descriptor lock (::open (lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.get() < 0 || ! lockExclusive (lock.get(), lockTimeout))
    {
        const int error = errno;
        struct stat entry {};
        if (lock.get() >= 0 && error == ETIMEDOUT)
            result.outcome = Result::Busy;
        else if (lock.get() < 0 && ::lstat (lockFile.c_str(), &entry) == 0 && ! S_ISREG (entry.st_mode))
            result.message = "the lock file " + lockFile + " is not a regular file and must be removed";
        if (result.message.empty())
            result.message = systemError ("cannot lock " + target, error);
        return result;
    }

    // No other writer of the file runs now: temporary files left beside it
    // are what killed writers left.
    removeLeftoversWhileLocked (target);

    // Read under the lock, so the change starts from what is on disk now.
    auto file = readTextFile (target, maxBytes);
    const auto tooLarge = target + " is larger than the " + sizeText (maxBytes) + " that can be read";
    if (file.status == TextFile::TooLarge && ! tooLargeReachesRevision)
    {
        result.outcome = Result::TooLarge;
        result.message = tooLarge;
        return result;
    }
    if (file.status != TextFile::Read && file.status != TextFile::Missing && file.status != TextFile::TooLarge)
    {
        result.message = file.status == TextFile::NotRegular ? target + " is not a regular file" : "cannot read " + target;
        return result;
    }
    Current current;
    current.status = file.status == TextFile::Read       ? Current::Read
                     : file.status == TextFile::TooLarge ? Current::TooLarge
                                                         : Current::Missing;
    current.text = std::move (file.text);

    Edit edit;
    try
    {
        edit = revision (current);
    }
    catch (const std::exception& e)
    {
        result.outcome = Result::Refused;
        result.message = e.what();
        return result;
    }

    if (edit.kind == Edit::Keep)
    {
        result.outcome = edit.message.empty() ? Result::Unchanged : Result::Refused;
        result.message = edit.message;
        return result;
    }

    // The readers would refuse a larger file: writing it would lose every
    // entry of the file at the next reading.
    if (edit.text.size() > maxBytes)
    {
        result.outcome = Result::TooLarge;
        result.message = target + " would grow to " + sizeText (edit.text.size()) + ", more than the "
                         + sizeText (maxBytes) + " that can be read back";
        return result;
    }
    // A file too large to read can only be set aside: as the backup it would
    // be refused by every reader of it.
    if (current.status == Current::TooLarge && edit.kind != Edit::ReplaceAndSetAside)
    {
        result.outcome = Result::TooLarge;
        result.message = tooLarge;
        return result;
    }

    // Once the new text is safely on disk, and before it takes the file's
    // place: copies are set aside and the backup is replaced only then, so a
    // failed change (a full disk) touches neither, and a name made for a
    // change that fails at its rename is taken back. A file its readers
    // cannot use is set aside, never made the backup: the backup keeps the
    // last version they could.
    std::vector<std::string> made, kept;
    std::string why; // for the log: what was kept aside and why
    const auto backupFile = backupPath();
    const auto beforeRename = [&] (std::string& e) {
        std::string aside;
        if (edit.kind == Edit::ReplaceAndSetAside && current.status != Current::Missing)
        {
            if (! setAside (target, target, aside, made, e))
                return false;
            kept.push_back (aside);
            why = target + " " + (edit.message.empty() ? std::string ("cannot be read") : edit.message)
                  + "; it is kept as " + aside;
        }
        struct stat backup {};
        const bool backupThere = ::lstat (backupFile.c_str(), &backup) == 0;
        if (! edit.backupMessage.empty() && backupThere && S_ISREG (backup.st_mode))
        {
            if (! setAside (backupFile, target, aside, made, e))
                return false;
            kept.push_back (aside);
            why += (why.empty() ? "" : "; ") + backupFile + " " + edit.backupMessage + "; it is kept as " + aside;
        }
        if (edit.kind == Edit::Replace && current.status != Current::Missing)
        {
            // Whatever stands in the backup's place and is not a regular file
            // (a pipe, a folder, a link, which a write would follow: to
            // /dev/null, the way some turn backups off) is left as it is:
            // the change goes on without a backup rather than not at all.
            if (backupThere && ! S_ISREG (backup.st_mode))
                logLine (backupFile + " is not a regular file: " + target + " is replaced without a backup");
            else if (! writeText (backupFile, current.text, e))
                return false;
        }
        if (edit.beforeReplacing)
            edit.beforeReplacing();
        return true;
    };
    std::string error;
    const auto fill = [&] (int fd, std::string& e) { return writeAll (fd, edit.text.data(), edit.text.size(), target, e); };
    if (! writeAtomically (target, fill, error, target, beforeRename))
    {
        for (const auto& name : made)
            ::unlink (name.c_str());
        result.message = error;
        return result;
    }
    if (edit.whenWritten)
        edit.whenWritten();
    if (! kept.empty())
    {
        removeOldSetAsideCopies (target, kept, setAsideKept);
        logLine (why);
    }
    result.outcome = Result::Written;
    return result;
}

bool SafeFileWriter::setAside (const std::string& source, const std::string& target, std::string& kept,
                               std::vector<std::string>& made, std::string& error) const
{
    if (const auto earlier = keptAlready (source, target))
    {
        // Kept on under a new name, as the newest copy it now is.
        kept = setAsideName (target);
        if (::rename (earlier->c_str(), kept.c_str()) != 0)
            kept = *earlier;
        return true;
    }
    const auto aside = setAsideName (target);
    // A second name for the file costs nothing and copies nothing, whatever
    // its size; where the file system has no such names, a copy.
    if (io.link (source.c_str(), aside.c_str()) == 0)
    {
        made.push_back (aside);
        kept = aside;
        syncFolder (parentFolder (target));
        return true;
    }
    Descriptor from (::open (source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (from.get() < 0)
    {
        error = systemError ("cannot read " + source, errno);
        return false;
    }
    const bool copied = writeAtomically (aside, [&] (int fd, std::string& e) {
        std::vector<char> buffer (64 * 1024);
        for (;;)
        {
            const auto got = ::read (from.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                e = systemError ("cannot read " + source, errno);
                return false;
            }
            if (got == 0)
                return true;
            if (! writeAll (fd, buffer.data(), (std::size_t) got, aside, e))
                return false;
        }
    }, error, aside);
    if (copied)
    {
        made.push_back (aside);
        kept = aside;
    }
    return copied;
}

bool SafeFileWriter::writeAll (int fd, const char* data, std::size_t size, const std::string& target, std::string& error) const
{
    while (size > 0)
    {
        const auto written = io.write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            error = systemError ("cannot write " + target, written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= (std::size_t) written;
    }
    return true;
}

bool SafeFileWriter::writeText (const std::string& target, const std::string& text, std::string& error) const
{
    return writeAtomically (
        target, [&] (int fd, std::string& e) { return writeAll (fd, text.data(), text.size(), target, e); }, error,
        target);
}

bool SafeFileWriter::writeBeside (const std::string& target, const std::string& text, std::string& error) const
{
    const auto fill = [&] (int fd, std::string& e) { return writeAll (fd, text.data(), text.size(), target, e); };
    // A writer holding the lock may take the live temporary file for a
    // killed writer's leftover; the rename then finds it gone.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (writeAtomically (target, fill, error, filePath))
            return true;
        else if (errno != ENOENT)
            return false;
    return false;
}

bool SafeFileWriter::writeAtomically (const std::string& target, const Fill& fill, std::string& error,
                                      const std::string& temporaryOf,
                                      const std::function<bool (std::string& error)>& beforeRename) const
{
    // A pipe, device or folder in the way is never replaced.
    struct stat existing {};
    if (::stat (target.c_str(), &existing) == 0 && ! S_ISREG (existing.st_mode))
    {
        error = target + " is not a regular file";
        return false;
    }

    const auto folder = parentFolder (target);
    std::string pattern = folder + "/." + fileName (temporaryOf) + ".tmp-XXXXXX";
    Descriptor temp (::mkostemp (pattern.data(), O_CLOEXEC));
    if (temp.get() < 0)
    {
        error = systemError ("cannot create a temporary file in " + folder, errno);
        return false;
    }

    // Keep the permissions of the file being replaced; new files get 0644.
    struct stat info {};
    ::fchmod (temp.get(), ::stat (target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644);

    bool ok = fill (temp.get(), error);
    if (ok && io.fsync (temp.get()) != 0)
    {
        error = systemError ("cannot flush " + target, errno);
        ok = false;
    }
    if (ok && ::close (temp.release()) != 0)
    {
        error = systemError ("cannot close " + target, errno);
        ok = false;
    }
    if (ok && beforeRename)
        ok = beforeRename (error);
    if (ok && ::rename (pattern.c_str(), target.c_str()) != 0)
    {
        error = systemError ("cannot replace " + target, errno);
        ok = false;
    }
    if (! ok)
    {
        const int failure = errno;
        ::unlink (pattern.c_str());
        errno = failure;
        return false;
    }
    syncFolder (folder);
    return true;
}
} // namespace tlm::os
