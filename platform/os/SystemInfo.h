#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tlm::os
{
/**
 * What the diagnostics report says about the machine, read from the files
 * Linux publishes: the machine's vendor and model (/sys/class/dmi/id), the
 * distribution's name (/etc/os-release), the processor's brand string and
 * its physical cores (/proc/cpuinfo).
 *
 * Every function takes the folder that stands for "/" (empty for the real
 * root), so that tests read fixture trees. A missing, unreadable or odd file
 * never throws: each function says what it gives back then. Any thread;
 * reads small files; allocates.
 */
namespace systeminfo
{
/** "<sys_vendor> <product_name>" of the DMI folder, each trimmed; one of
    them alone when the other is missing or blank; "unknown" when both are
    (virtual machines and many ARM boards have no DMI folder). */
std::string machineModel (const std::string& root = {});

/** PRETTY_NAME of /etc/os-release (else /usr/lib/os-release), its quotes
    and backslash escapes removed; "Linux" when neither file names one. */
std::string operatingSystem (const std::string& root = {});

/** The first "model name" of /proc/cpuinfo, trimmed; empty when there is
    none (several ARM kernels print no such line). */
std::string processorBrand (const std::string& root = {});

/** Physical cores: the distinct (physical id, core id) pairs of
    /proc/cpuinfo over all sockets (a processor without "physical id" counts
    as socket 0). 0 when the file lists no "core id" at all; callers then use
    the count of logical processors. */
int physicalCores (const std::string& root = {});

/** The number of logical processors online (at least 1). */
int logicalProcessors();

/** Answers for a folder whether it is an application package and, if so,
    its version text (empty when it has none). */
using PackageProbe = std::function<std::optional<std::string> (const std::string& folder)>;

/**
 * The host's name for the report. Walks from `executablePath` up through its
 * parent folders while the path exists; the first folder that `probe` calls
 * a package gives "<folder name without extension> (<version>)". The walk
 * ends at "/", which is its own parent. Without a package the framework's
 * `description` stays, unless it is empty or "Unknown": then the base name
 * of `executablePath`, or "Unknown" for an empty path.
 *
 * Linux has no application packages, so the plug-in passes no probe (every
 * folder answers "not a package").
 */
std::string hostName (const std::string& description, const std::string& executablePath, const PackageProbe& probe = {});
} // namespace systeminfo
} // namespace tlm::os
