/*
 * Feeds a table of file names, positions and sizes to the progress rule and compares whether the
 * step is ignored, the bare name to show and the percentage, if there is one.
 */
#include "launcher/update/progressrule.h"

#include <gtest/gtest.h>

using tarvix::launcher::TProgressRule;

TEST(ProgressRule, ControlFilesAreNotShownAndOthersShowNameAndPercent)
{
    const struct {
        const char* file;
        // 64 bits are needed: 4'000'000'000 is already past a signed 32-bit integer, before any
        // multiplying by 100.
        std::int64_t position, size;
        bool ignored;
        const char* name;
        // No value means no percentage to show, which is not the same as 0.
        std::optional<int> position100;
    } cases[] = {
        {"update.inf", 10, 100, true, "", std::nullopt},
        {"A.INF", 5, 10, true, "", std::nullopt},
        {"sub/B.Inf", 5, 10, true, "", std::nullopt},
        {"bin/Moxbel", 50, 200, false, "Moxbel", 25},
        {"Ico\\Item.ico", 1, 3, false, "Item.ico", 33}, // integer division
        {"Package/Big.so", 4'000'000'000, 8'000'000'000, false, "Big.so", 50},
        {"x.dat", 7, 0, false, "x.dat", std::nullopt}, // size 0: the bar stays where it is
        {"inf", 1, 2, false, "inf", 50},
        {"notes.inf.gz", 2, 2, false, "notes.inf.gz", 100},
    };
    for (const auto& c : cases) {
        const auto step = TProgressRule::Apply(c.file, c.position, c.size);
        EXPECT_EQ(step.ignored, c.ignored) << c.file;
        EXPECT_EQ(step.fileName, c.name) << c.file;
        EXPECT_EQ(step.position, c.position100) << c.file;
    }
}
