#include "os/SystemInfo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace si = tlm::os::systeminfo;

namespace
{
std::string fixture (const std::string& name)
{
    return std::string (TLM_SYSINFO_FIXTURES) + "/" + name;
}

struct MachineCase
{
    const char* tree;
    const char* model;
    const char* os;
    const char* processor;
    int cores;
};

// Each tree stands for "/" of one kind of machine; missing and odd files
// must give the plain fallbacks, never an exception.
const std::vector<MachineCase> kMachines {
    { "two-socket", "Dell Inc. PowerEdge R740", "Debian GNU/Linux 12 (bookworm)",
      "Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz", 4 },
    // No DMI folder, no model name, no socket ids, processors not separated
    // by blank lines, os-release only under /usr/lib and single-quoted.
    { "arm-board", "unknown", "Raspbian \"Pi\" OS", "", 3 },
    // A blank product name; an escaped double quote.
    { "vendor-only", "QEMU", "Fedora \"Linux\" 39", "", 0 },
    // Folders where files belong, an empty PRETTY_NAME, no final newline.
    { "odd", "Framework Laptop 13", "Linux", "", 0 },
    { "empty", "unknown", "Linux", "", 0 },
    { "does-not-exist", "unknown", "Linux", "", 0 },
};
} // namespace

TEST (SystemInfo, MachineTreesGiveTheirFieldsOrPlainFallbacks)
{
    for (const auto& c : kMachines)
    {
        SCOPED_TRACE (c.tree);
        const std::string root = fixture (c.tree);
        EXPECT_EQ (si::machineModel (root), c.model);
        EXPECT_EQ (si::operatingSystem (root), c.os);
        EXPECT_EQ (si::processorBrand (root), c.processor);
        EXPECT_EQ (si::physicalCores (root), c.cores);
    }
}

TEST (SystemInfo, ThisMachineAnswersWithoutFailing)
{
    EXPECT_FALSE (si::machineModel().empty());
    EXPECT_FALSE (si::operatingSystem().empty());
    EXPECT_GE (si::physicalCores(), 0);
    EXPECT_GE (si::logicalProcessors(), 1);
}

TEST (SystemInfo, HostWalkStopsAtTheRootAndKeepsTheDescription)
{
    std::vector<std::string> visited;
    const auto probe = [&] (const std::string& folder) -> std::optional<std::string> {
        visited.push_back (folder);
        if (visited.size() > 64)
            throw std::runtime_error ("walk does not end");
        return std::nullopt;
    };
    const std::string exe = fixture ("two-socket/proc/cpuinfo");
    EXPECT_EQ (si::hostName ("REAPER", exe, probe), "REAPER");
    ASSERT_FALSE (visited.empty());
    EXPECT_EQ (visited.front(), exe);
    EXPECT_EQ (visited.back(), "/");

    // A relative path ends at ".", which is its own parent too.
    visited.clear();
    EXPECT_EQ (si::hostName ("Unknown", ".", probe), ".");
    EXPECT_EQ (visited, std::vector<std::string> { "." });
}

TEST (SystemInfo, HostNameFallbacks)
{
    struct Case
    {
        const char* description;
        std::string path;
        const char* expected;
    };
    const std::string exe = fixture ("two-socket/etc/os-release");
    const std::vector<Case> cases {
        { "Bitwig Studio", exe, "Bitwig Studio" },
        { "Unknown", exe, "os-release" },
        { "", exe, "os-release" },
        // A path that does not exist is not walked, but still names the host.
        { "Unknown", "/no/such/folder/tlm-vsthost", "tlm-vsthost" },
        { "Unknown", "", "Unknown" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (si::hostName (c.description, c.path), c.expected);
    }
}

TEST (SystemInfo, HostInsideAPackageIsNamedByThePackage)
{
    const std::string tree = fixture ("two-socket");
    const auto probe = [&] (const std::string& folder) -> std::optional<std::string> {
        if (folder == tree + "/sys")
            return "5.2";
        if (folder == tree)
            return "outer";
        return std::nullopt;
    };
    EXPECT_EQ (si::hostName ("Unknown", tree + "/sys/class/dmi/id/sys_vendor", probe), "sys (5.2)");
}
