#pragma once

// Another process's hold on a preference file's lock, and waiting for what
// the background writer puts on disk once the lock is free.

#include "os/SafeFileWriter.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace PreferenceLocks
{
/** Holds the lock of a domain file as a writer in another process would
    (flock on its own open file: it excludes every other open of the lock
    file, in this process too). */
class HeldLock
{
public:
    explicit HeldLock (const std::string& domainFile)
    {
        std::filesystem::create_directories (std::filesystem::path (domainFile).parent_path());
        fd = ::open (tlm::os::SafeFileWriter (domainFile, 1).lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || flock (fd, LOCK_EX) != 0)
            throw std::runtime_error ("cannot take the lock of " + domainFile);
    }
    ~HeldLock() { release(); }

    HeldLock (const HeldLock&) = delete;
    HeldLock& operator= (const HeldLock&) = delete;

    void release()
    {
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

    int fd = -1;
};

/** The changes kept beside a domain file ("<file>.pending-..."), sorted. */
inline std::vector<std::string> pendingFilesOf (const std::string& file)
{
    const auto prefix = std::filesystem::path (file).filename().string() + ".pending-";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (std::filesystem::path (file).parent_path()))
        if (entry.path().filename().string().rfind (prefix, 0) == 0)
            names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

/** Waits until the domain file holds every member of `expected`; false after
    a minute, which no working writer comes near. */
inline bool landsOnDisk (const std::string& file, const nlohmann::json& expected)
{
    for (int i = 0; i < 6000; ++i)
    {
        std::ifstream in (file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto onDisk = nlohmann::json::parse (text.str(), nullptr, false);
        bool all = onDisk.is_object();
        for (const auto& [key, value] : expected.items())
            all = all && onDisk.contains (key) && onDisk[key] == value;
        if (all)
            return true;
        usleep (10000);
    }
    return false;
}
} // namespace PreferenceLocks
