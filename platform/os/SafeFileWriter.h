#pragma once

#include "os/TextFile.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tlm::os
{
/** The system calls that put bytes on disk. Tests replace them to make a
    write fail the way a full disk does, or a file system without hard links. */
struct FileIo
{
    ssize_t (*write) (int fd, const void* data, std::size_t size);
    int (*fsync) (int fd);
    int (*link) (const char* existing, const char* added);

    /** The real calls. */
    static FileIo system();
};

/**
 * Rewrites one file so that it is never lost: every change holds an advisory
 * lock (flock on a hidden lock file beside it) across reading the current
 * text, computing the new text from it and replacing the file, so that
 * processes and plug-in instances that change the same file never drop each
 * other's changes. The new text goes to a temporary file in the same folder
 * with checked writes and fsync, the previous text is kept as "<file>.bak"
 * the same way (a text set aside as not parsing never becomes the backup,
 * which keeps the last version that parsed), and a rename puts the new file
 * in place atomically: a reader sees the old or the new file, never a mix,
 * and a failure at any step leaves the old file as it was. The writer and
 * the file's readers share one size limit: a new text larger than the limit
 * is never written, so no change can leave a file that its readers refuse.
 * A file its readers cannot use can be set aside as "<file>.corrupt-<time>"
 * (the log says so); only as part of a replacement that succeeds, so a failed
 * change leaves no new name behind, and never twice (a copy of the same file
 * or bytes kept already is kept on). Only the newest few such copies are
 * kept, counted as files: names of one file count once.
 *
 * A symbolic link at the path stays a link: the file it points to is
 * replaced, or created when its folder exists; a link into a folder that does
 * not exist (one not mounted) is refused. Nothing is created beside what is
 * not a regular file, not even the lock file. Whatever stands where the
 * backup goes and is not a regular file (a pipe, a folder, any link) is left
 * as it is, and the file is replaced without a backup. A link where the lock
 * file goes is never followed: it, or a folder there, stops every change
 * until it is removed, and the message names it.
 *
 * Any thread (one change at a time per object); blocks on disk and on the
 * lock (at most `lockTimeout`). Allocates.
 */
class SafeFileWriter
{
public:
    /** What a change does with the current file. */
    struct Edit
    {
        enum Kind
        {
            Keep,                 ///< leave the file as it is
            Replace,              ///< replace it with `text`
            ReplaceAndSetAside,   ///< keep the current file under a new name, then replace it; for
                                  ///< a current file its readers cannot use, which never becomes the backup
        };

        Edit() = default;
        Edit (Kind k, std::string newText, std::string why = {})
            : kind (k), text (std::move (newText)), message (std::move (why))
        {
        }

        Kind kind = Keep;
        std::string text;
        /** For Keep: why the file is left alone (empty: nothing to change).
            For ReplaceAndSetAside: why the current file cannot be used, for
            the log, following the file's path ("does not parse"). */
        std::string message;
        /** With a replacement: why the current backup is kept under a new
            name too, for the log ("cannot be used either"): a backup its
            readers cannot use (the next replacement would overwrite it).
            Empty: it is not. */
        std::string backupMessage;
        /** Called once the new text is safely on disk, just before it takes
            the file's place, while the lock is held: for what must be on
            disk before any reader sees the change. */
        std::function<void()> beforeReplacing;
        /** Called once the new file is in place, while the lock is still
            held: for work that must not interleave with another writer's. */
        std::function<void()> whenWritten;
    };

    /** Computes the edit from the current text (std::nullopt when the file
        does not exist). An exception thrown here leaves the file untouched;
        its text becomes the result's message. */
    using Change = std::function<Edit (const std::optional<std::string>& current)>;

    /** The current file as revise() finds it. */
    struct Current
    {
        enum Status
        {
            Missing,  ///< no file
            Read,     ///< `text` holds it
            TooLarge, ///< larger than the limit; `text` is empty
        };

        Status status = Missing;
        std::string text;
    };

    /** Computes the edit from the current file, like Change. */
    using Revision = std::function<Edit (const Current& current)>;

    /** Result of change(). */
    struct Result
    {
        enum Outcome
        {
            Written,   ///< the new text is on disk
            Unchanged, ///< the change asked to keep the file
            Refused,   ///< the change refused the current text (threw or kept it with a message)
            TooLarge,  ///< the current file or the new text is larger than the limit; the file is as it was
            Busy,      ///< another writer held the lock for the whole timeout; nothing was read or written
            Failed,    ///< locking, reading or writing failed; the file is as it was
        };

        Outcome outcome = Failed;
        std::string message;

        bool succeeded() const noexcept { return outcome == Written || outcome == Unchanged; }
    };

    /** A writer of the file at `path` whose readers read at most `maxBytes`:
        it refuses current files and new texts larger than that. */
    SafeFileWriter (std::string path,
                    std::size_t maxBytes,
                    FileIo io = FileIo::system(),
                    std::chrono::milliseconds lockTimeout = std::chrono::seconds (5));

    /** Creates the file's folder when missing, takes the lock, removes the
        leftovers of killed writers (removeLeftovers), reads the current text,
        asks `change` for the edit and carries it out. Never throws except
        std::bad_alloc. */
    Result change (const Change& change) const;

    /** As change(), except that a current file larger than the limit is not
        refused: it reaches `revision` as TooLarge, which may set it aside
        (ReplaceAndSetAside) or keep it; a plain Replace of it is refused as
        TooLarge. Never throws except std::bad_alloc. */
    Result revise (const Revision& revision) const;

    /** The file this writer replaces, as given. */
    const std::string& path() const noexcept { return filePath; }

    /** The file really replaced: path() with symbolic links resolved, also
        a link to a file not yet there whose folder exists (so a link to a
        file elsewhere stays a link); else path(). */
    std::string targetPath() const;

    /** Where the previous version is kept: "<target>.bak". */
    std::string backupPath() const;

    /** The lock file: ".<name>.lock" beside the target. */
    std::string lockPath() const;

    /**
     * Removes what writers killed in the middle of a change left beside the
     * file: temporary files of the writer's own naming (".<name>.tmp-XXXXXX",
     * ".<name>.bak.tmp-XXXXXX", ".<name>.corrupt-<time>.tmp-XXXXXX"). A live
     * writer holds the lock for as long as its temporary file exists, so they
     * are removed only while the lock can be had at once, and never waits for
     * it; every change does the same under its lock. For readers at load.
     */
    void removeLeftovers() const;

    /** Writes `text` as the new file `target`, a name beside the file that
        only the caller writes, without taking the lock: checked writes,
        fsync and a rename, as a change writes the file. The temporary file
        is named as this writer's own, so that one a killed process left is
        removed with theirs (removeLeftovers); a live one removed that way is
        written again. False with `error` set when it cannot be written.
        Never throws except std::bad_alloc. */
    bool writeBeside (const std::string& target, const std::string& text, std::string& error) const;

    /** The largest file, in bytes, this writer writes and its readers read. */
    std::size_t limit() const noexcept { return maxBytes; }

    /** How many copies set aside beside the file are kept: the newest of the
        writer's own naming; older ones go when another is set aside. */
    static constexpr std::size_t setAsideKept = 3;

private:
    /** Puts bytes into a new file's descriptor; false with `error` set when it fails. */
    using Fill = std::function<bool (int fd, std::string& error)>;

    Result run (const Revision& revision, bool tooLargeReachesRevision) const;
    std::optional<std::string> resolveTarget (std::string* why) const;
    void removeLeftoversWhileLocked (const std::string& target) const;
    /** Keeps `source` (the file or its backup) under a set-aside name of
        `target`'s, `kept`: a new name, added to `made`, unless a copy of the
        same file or of the same bytes is kept already (a save killed before
        its rename left it), whose name `kept` then is. */
    bool setAside (const std::string& source, const std::string& target, std::string& kept,
                   std::vector<std::string>& made, std::string& error) const;
    bool writeAll (int fd, const char* data, std::size_t size, const std::string& target, std::string& error) const;
    bool writeText (const std::string& target, const std::string& text, std::string& error) const;
    /** Fills a temporary file named after `temporaryOf` and renames it to
        `target`, calling `beforeRename` (when given) once the new text is
        safely on disk; on failure errno is that of the step that failed. */
    bool writeAtomically (const std::string& target, const Fill& fill, std::string& error,
                          const std::string& temporaryOf,
                          const std::function<bool (std::string& error)>& beforeRename = {}) const;

    std::string filePath;
    FileIo io;
    std::size_t maxBytes;
    std::chrono::milliseconds lockTimeout;
};
} // namespace tlm::os
