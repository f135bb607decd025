#pragma once
// A configuration folder of its own for one test case: the preferences and
// the diagnostics' self-test write the user's preference store, and cases of
// other executables may run at the same time.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

class ConfigFolder
{
public:
    ConfigFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tlm-config-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("mkdtemp failed");
        root = pattern;
        const char* old = std::getenv ("XDG_CONFIG_HOME");
        previous = old != nullptr ? old : "";
        setenv ("XDG_CONFIG_HOME", root.c_str(), 1);
    }

    ~ConfigFolder()
    {
        setenv ("XDG_CONFIG_HOME", previous.c_str(), 1);
        chmod ((root + "/Tallowmere").c_str(), 0755);
        std::error_code ignored;
        std::filesystem::remove_all (root, ignored);
    }

    ConfigFolder (const ConfigFolder&) = delete;
    ConfigFolder& operator= (const ConfigFolder&) = delete;

    /** The maker-wide preference file. */
    std::string makerFile() const { return root + "/Tallowmere/com.tallowmere.json"; }

    std::string root;
    std::string previous;
};
