/*
 * Describes the machine for a diagnostics report by reading small Linux system files under a
 * caller-given root: DMI vendor and product, the os-release PRETTY_NAME, and the cpuinfo model
 * name and physical core count. It also names the host application by walking up from its
 * executable. Every file goes through readSmallFile, which gives nullopt only when the file cannot
 * be opened and otherwise gives its bytes up to a fixed cap. The parsers trim whitespace and split
 * each line at its first '=' or ':'. Each function falls back to a fixed value when nothing
 * matches.
 */
#include "os/SystemInfo.h"

#include "os/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace tlm::os::systeminfo
{
namespace
{
// These files are a few kilobytes; a larger one is not what we expect and
// is read only up to this size.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

std::optional<std::string> readSmallFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    // Reads in 4096-byte chunks, appending gcount() so that a short last chunk counts. Since 1 <<
    // 20 is exactly 256 chunks, a longer file stops at exactly 1 MiB rather than overshooting.
    while (in && (std::streamsize) text.size() < kMaxFileBytes)
    {
        in.read (chunk, sizeof (chunk));
        text.append (chunk, (std::size_t) in.gcount());
    }
    return text;
}

std::string trim (const std::string& text)
{
    // Only space, tab, CR and LF count as blanks; an all-blank text becomes empty instead of
    // reaching substr with npos.
    const auto first = text.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t\r\n");
    return text.substr (first, last - first + 1);
}

std::string trimmedFile (const std::string& path)
{
    return trim (readSmallFile (path).value_or (std::string()));
}

// The value of an os-release assignment: shell-style quoting, where a
// backslash escapes the next character inside double quotes.
std::string unquote (const std::string& raw)
{
    const std::string value = trim (raw);
    if (value.empty() || (value.front() != '"' && value.front() != '\''))
        return value;
    const char quote = value.front();
    std::string out;
    // Copies up to the matching closing quote and drops anything after it; an unterminated quote
    // keeps the rest. Inside double quotes, a backslash keeps the next character, so "A \"B\""
    // gives A "B". Single quotes keep backslashes as they are, and a trailing backslash is kept
    // literally.
    for (std::size_t i = 1; i < value.size(); ++i)
    {
        const char c = value[i];
        if (c == quote)
            break;
        if (c == '\\' && quote == '"' && i + 1 < value.size())
            out += value[++i];
        else
            out += c;
    }
    return out;
}

std::optional<std::string> osReleaseValue (const std::string& file, const std::string& key)
{
    const auto text = readSmallFile (file);
    if (! text)
        return std::nullopt;
    std::istringstream lines (*text);
    std::string line;
    while (std::getline (lines, line))
    {
        // Splits at the first '=', so a value may itself contain '='. The first line whose trimmed
        // key matches wins.
        const auto equals = line.find ('=');
        if (equals != std::string::npos && trim (line.substr (0, equals)) == key)
            return unquote (line.substr (equals + 1));
    }
    return std::nullopt;
}

// "key : value" lines of /proc/cpuinfo; a blank line ends one processor.
struct CpuInfoLine
{
    std::string key, value;
};

std::optional<CpuInfoLine> splitCpuInfoLine (const std::string& line)
{
    // A blank line has no colon and yields nullopt here, which is why physicalCores tests for
    // blank lines before splitting.
    const auto colon = line.find (':');
    if (colon == std::string::npos)
        return std::nullopt;
    return CpuInfoLine { trim (line.substr (0, colon)), trim (line.substr (colon + 1)) };
}

bool pathExists (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0;
}

std::string baseName (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string withoutExtension (const std::string& name)
{
    const auto dot = name.find_last_of ('.');
    // A dot at position 0 keeps a hidden name such as ".app" whole, while "Foo.app" becomes "Foo".
    return dot == std::string::npos || dot == 0 ? name : name.substr (0, dot);
}
} // namespace

std::string machineModel (const std::string& root)
{
    const std::string folder = root + "/sys/class/dmi/id/";
    const std::string vendor = trimmedFile (folder + "sys_vendor");
    const std::string product = trimmedFile (folder + "product_name");
    if (vendor.empty() && product.empty())
        return "unknown";
    // With only one of the two present, it is returned without a joining space.
    if (vendor.empty() || product.empty())
        return vendor + product;
    return vendor + " " + product;
}

std::string operatingSystem (const std::string& root)
{
    // An empty PRETTY_NAME in the first file falls through to the second file, as a missing one
    // does.
    for (const char* file : { "/etc/os-release", "/usr/lib/os-release" })
        if (auto name = osReleaseValue (root + file, "PRETTY_NAME"); name && ! name->empty())
            return *name;
    return "Linux";
}

std::string processorBrand (const std::string& root)
{
    const auto text = readSmallFile (root + "/proc/cpuinfo");
    if (! text)
        return {};
    std::istringstream lines (*text);
    std::string line;
    while (std::getline (lines, line))
        if (const auto entry = splitCpuInfoLine (line); entry && entry->key == "model name")
            return entry->value;
    return {};
}

int physicalCores (const std::string& root)
{
    const auto text = readSmallFile (root + "/proc/cpuinfo");
    if (! text)
        return 0;

    // A set of (socket, core) pairs, so hyperthread siblings reporting the same ids count once.
    // For example, four processors with physical id 0 and core ids 0, 0, 1, 1 give 2.
    std::set<std::pair<std::string, std::string>> cores;
    std::string socket = "0", core;
    bool hasCore = false;
    const auto endProcessor = [&] {
        if (hasCore)
            cores.emplace (socket, core);
        // Resets the socket per processor, so one without "physical id" counts as socket 0 rather
        // than inheriting the previous socket.
        socket = "0";
        hasCore = false;
    };

    std::istringstream lines (*text);
    std::string line;
    while (std::getline (lines, line))
    {
        if (trim (line).empty())
        {
            endProcessor();
            continue;
        }
        const auto entry = splitCpuInfoLine (line);
        if (! entry)
            continue;
        // Closes the previous processor only when it has recorded a core id.
        if (entry->key == "processor" && hasCore)
            endProcessor(); // a listing without blank lines between processors
        if (entry->key == "physical id")
            socket = entry->value;
        else if (entry->key == "core id")
        {
            core = entry->value;
            hasCore = true;
        }
    }
    // Closes the last processor when the file has no trailing blank line. Closing it twice is
    // harmless because the set ignores duplicates.
    endProcessor();
    return (int) cores.size();
}

int logicalProcessors()
{
    const long online = ::sysconf (_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, and 0 is impossible for a running machine, so both fall back
    // to 1.
    return online > 0 ? (int) online : 1;
}

std::string hostName (const std::string& description, const std::string& executablePath, const PackageProbe& probe)
{
    std::string path = executablePath;
    // The probe sees the executable path itself first, then each existing parent. A path that does
    // not exist ends the walk.
    while (! path.empty() && pathExists (path))
    {
        if (probe)
            if (const auto version = probe (path))
                return withoutExtension (baseName (path)) + " (" + *version + ")";
        const std::string parent = parentFolder (path);
        // "/" is its own parent, and a relative path ends at ".".
        if (parent == path)
            break;
        path = parent;
    }
    if (! description.empty() && description != "Unknown")
        return description;
    const std::string name = baseName (executablePath);
    return name.empty() ? "Unknown" : name;
}
} // namespace tlm::os::systeminfo
