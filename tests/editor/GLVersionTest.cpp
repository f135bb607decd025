#include "KRTGLVersion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
void expectTable()
{
    EXPECT_FALSE (KRTGLVersion::isUsable ("2.1 Mesa 22.3.6"));
    EXPECT_TRUE (KRTGLVersion::isUsable ("4.1"));
    EXPECT_TRUE (KRTGLVersion::isUsable ("3.2"));
    EXPECT_FALSE (KRTGLVersion::isUsable ("3.1 Mesa"));
    EXPECT_TRUE (KRTGLVersion::isUsable ("4.5 (Core Profile) Mesa 22.3.6"));
    EXPECT_DOUBLE_EQ (KRTGLVersion::parse ("3.3 (Core Profile)"), 3.3);
    EXPECT_FALSE (KRTGLVersion::isUsable (""));
    EXPECT_FALSE (KRTGLVersion::isUsable (nullptr));
    EXPECT_FALSE (KRTGLVersion::isUsable ("OpenGL ES 3.2"));
}
} // namespace

TEST (GLVersion, Table) { expectTable(); }

// A comma-decimal locale: an installed one, or else a small one (numbers
// only, ASCII) compiled by localedef into a folder of the test's own.
bool setCommaLocale()
{
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8" })
        if (std::setlocale (LC_ALL, name) != nullptr)
            return true;
    const std::string folder = ::testing::TempDir() + "tlm-locales";
    std::system (("mkdir -p '" + folder + "'").c_str());
    std::ofstream (folder + "/comma.src") << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                                             "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                             "grouping 3;3\nEND LC_NUMERIC\n";
    // Categories left out draw warnings; -c writes the locale all the same.
    std::system (("localedef -c -i '" + folder + "/comma.src' -f ANSI_X3.4-1968 '" + folder + "/tlm_comma' >/dev/null 2>&1").c_str());
    setenv ("LOCPATH", folder.c_str(), 1);
    return std::setlocale (LC_ALL, "tlm_comma") != nullptr;
}

TEST (GLVersion, TableUnderACommaDecimalLocale)
{
    const std::string before = std::setlocale (LC_ALL, nullptr);
    // The locales package (tools/debian-packages) gives localedef.
    ASSERT_TRUE (setCommaLocale()) << "no comma-decimal locale installed, and localedef could not make one";
    ASSERT_EQ (std::string (std::localeconv()->decimal_point), ",");
    expectTable();
    std::setlocale (LC_ALL, before.c_str());
    unsetenv ("LOCPATH");
}
