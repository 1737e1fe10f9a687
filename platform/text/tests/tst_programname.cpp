#include "platform/text/programname.h"

#include <gtest/gtest.h>

using tarvix::text::programFileName;

TEST(ProgramFileName, WindowsNamesBecomeFileNamesHere)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"bin\\Moxbel.exe", "bin/Moxbel"},
        {"..\\Tarvix.exe", "../Tarvix"},
        {"Tarvix.EXE", "Tarvix"},
        {"bin/Moxbel", "bin/Moxbel"},
        {"客户端\\启动.Exe", "客户端/启动"},
        {"Moxbel.exe.bak", "Moxbel.exe.bak"}, // only a trailing ".exe" goes
        {"tools\\.exe", "tools/.exe"}, // a hidden file, not a program named after its folder
        {".exe", ".exe"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(programFileName(c.given), c.expected) << c.given;
}
