#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tlm::os
{
/** One change of a preference. */
struct PreferenceChange
{
    std::optional<nlohmann::json> value; ///< the new value; std::nullopt removes the key
    std::uint64_t made = 0;              ///< when it was made, in nanoseconds since 1970

    bool operator== (const PreferenceChange& other) const { return value == other.value && made == other.made; }
};

/** Changes of a preference domain by key. */
using PreferenceChanges = std::map<std::string, PreferenceChange>;

/** Applies `changes` to the domain object `values`. */
void applyChanges (nlohmann::json& values, const PreferenceChanges& changes);

/** Adds `other` to `changes`: of two changes of one key, the one made later
    stays (on a tie, `other`'s), whichever process made it and whenever it
    was written down. */
void mergeChanges (PreferenceChanges& changes, const PreferenceChanges& other);

/** The clock now, in nanoseconds: later than every time this process took
    from the clock before. Any thread. */
std::uint64_t changeTime();

/**
 * A process's clock for one preference: what it has read and given of the
 * preference's change times, which its next change is stamped after. A
 * time read from a clock ahead moves this clock on to just past it, and
 * from there it keeps running with the process's own clock (Lamport's rule
 * for physical clocks): changes made after that by processes that never saw
 * each other still come in the order of their clocks, not of how many
 * changes each made. Not thread-safe: its owner guards it.
 */
struct PreferenceClock
{
    std::uint64_t latest = 0; ///< the latest time read or given
    std::uint64_t ahead = 0;  ///< how far a time read ran ahead of the process's clock, at most

    /** Notes `time`, just read for the preference (in the file's change
        times, or a change waiting beside the file). */
    void read (std::uint64_t time);
};

/** The time of a change of the preference made now: the process's clock
    moved on by `clock.ahead`, and later than `clock.latest`, so that a
    change made by a process that has seen another change wins over it,
    whatever the clocks of the two processes say, also one that jumps back.
    Noted in `clock` as given. Saturates at the largest time. */
std::uint64_t changeTime (PreferenceClock& clock);

/** A clock: nanoseconds since 1970. */
using ChangeClock = std::uint64_t (*)();

/** Makes the preference changes read `clock` in place of the system clock
    (nullptr: the system clock again), for a test of a process whose clock
    is set wrong. Before the process makes or reads any change. */
void setChangeClock (ChangeClock clock);

/** When each key of a domain file was last changed by a writer of the file. */
using ChangeTimes = std::map<std::string, std::uint64_t>;

/**
 * The change times of the domain file `file` whose text is `fileText`, kept
 * beside it in the hidden file ".<name>.made" by every writer that changes
 * it: the file itself holds values only, and a change made before the value
 * the file holds (one that waited long for the lock, or beside the file)
 * must not bring an older value back. The times name the text they describe
 * (its size and a hash of its bytes), and only count for that text: a writer
 * killed after putting its times in place but before its file leaves times
 * of a file never written, which must not make the changes waiting beside
 * the file look older than what it holds. Times of another text (a writer
 * killed between its two renames, or one between them now) count as none,
 * as do times that cannot be read, and there are none for `fileText`
 * std::nullopt (no file, or one that cannot be read): then every change is
 * newer. Times kept in the earlier form, which names no text ({key: time}),
 * count for whatever file is there, as they always did, except those later
 * than now (a clock set back since), which count as none. `anyText`, when
 * given, receives the times kept whatever text they describe: each is the
 * time of a change made before it was read, which a reader's next change of
 * the preference is stamped after.
 */
ChangeTimes readChangeTimes (const std::string& file, const std::optional<std::string>& fileText,
                             ChangeTimes* anyText = nullptr);

/** Writes the change times of `file`, which is about to hold `fileText`
    (temporary file, fsync, rename); only under the domain file's lock. False
    with `error` set when it cannot. */
bool writeChangeTimes (const std::string& file, const std::string& fileText, const ChangeTimes& times, std::string& error);

/** Leaves in `changes` only those made no earlier than the time `times` has
    for their key (one of that very time is the one the file holds, or one
    whose write failed after its time was kept). */
void dropOlderThan (PreferenceChanges& changes, const ChangeTimes& times);

/** Records in `times` the times of `changes`, now in the file. */
void recordTimes (ChangeTimes& times, const PreferenceChanges& changes);

/**
 * Changes of a preference domain kept beside its file, for when the file
 * cannot take them: another process holds its lock as the plug-in goes away,
 * or the file is larger than its readers accept. Each is a file of its own,
 * "<file>.pending-<time>-<process id>", written once (temporary file, fsync,
 * rename) and never changed, so that writing one needs no lock: it can never
 * spoil a file that another process is reading or merging. Its text is
 * {"set": {key: value...}, "remove": [key...], "made": {key: time...}}: each
 * change carries the time it was made, so changes apply in the order they
 * were made, across processes, however late they were written down.
 *
 * Only a writer holding the file's lock merges them into the file (or folds
 * them into one) and removes them. A pending file larger than any change the
 * plug-in makes (maxBytes) or that does not parse is never applied, and the
 * writer removes it; one reading takes at most maxFiles of them, so another
 * program's leftovers can never hold a reader or writer up; entries that
 * are not regular files are not counted. A change counts as made when it
 * says, but no later than its file was written (the time in its name), so
 * a file names the time of the latest change it holds when that is later
 * than the clock. A time counts as it is, whatever the reader's clock says:
 * one that lies in a reader's future is still the time its change was
 * made, and a change made after reading it is stamped later (changeTime).
 *
 * Any thread; blocks on disk; allocates. Never throws except std::bad_alloc.
 */
struct PendingPreferences
{
    /** The largest pending file read or written: far more than the plug-in's
        preferences take. */
    static constexpr std::size_t maxBytes = 16 * 1024;
    /** The most pending files one reading takes. */
    static constexpr std::size_t maxFiles = 32;
    /** The largest file of change times read or written. */
    static constexpr std::size_t maxTimesBytes = 1u << 20;

    /** Which pending files a reading takes when there are more than maxFiles. */
    enum class Take
    {
        Newest, ///< for readers: what changed last; the older ones wait for the next writer
        Oldest, ///< for writers: merging the older ones first keeps the newer ones winning
    };

    std::string path;        ///< the pending file
    std::uint64_t stamp = 0; ///< the time in its name, which orders the files
    PreferenceChanges changes;

    /** The pending files of the domain file `file` that read and parse, at
        most maxFiles of them, oldest first. Files over maxBytes or nested
        deeper than `maxDepth` are skipped, and added to `unusable` when
        given (for a writer to remove). */
    static std::vector<PendingPreferences> read (const std::string& file, std::size_t maxDepth, Take take,
                                                 std::vector<std::string>* unusable = nullptr);

    /** Writes `changes` into a new pending file beside the domain file `file`.
        Returns its path, or an empty text with the reason in `error`: the
        text would be larger than maxBytes, an entry that is not a regular
        file (a pipe, a folder, a device) stands at `file`, or the folder
        cannot be written. */
    static std::string write (const std::string& file, const PreferenceChanges& changes, std::string& error);

    /** Removes the pending files `merged`, whose changes are now elsewhere.
        Only under the domain file's lock. */
    static void remove (const std::vector<PendingPreferences>& merged);
    /** Removes pending files that can never be applied (read's `unusable`),
        saying so in the log. Only under the domain file's lock. */
    static void removeUnusable (const std::vector<std::string>& paths);

    /** All of `pending` merged, oldest first (mergeChanges). */
    static PreferenceChanges merged (const std::vector<PendingPreferences>& pending);
};
} // namespace tlm::os
