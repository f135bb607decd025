#include "KRTGLVersion.h"

#include <gtest/gtest.h>

#include <clocale>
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

TEST (GLVersion, TableUnderACommaDecimalLocale)
{
    const std::string before = std::setlocale (LC_ALL, nullptr);
    bool comma = false;
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8" })
        if (std::setlocale (LC_ALL, name) != nullptr)
        {
            comma = true;
            break;
        }
    if (! comma)
        GTEST_SKIP() << "no comma-decimal locale installed";
    ASSERT_EQ (std::string (std::localeconv()->decimal_point), ",");
    expectTable();
    std::setlocale (LC_ALL, before.c_str());
}
