// The window manager's texts: the build number of a version text and the
// open/save progress window's label.
#include "Text/WindowTexts.h"

#include <gtest/gtest.h>

TEST(WindowTextsTest, TheBuildNumberIsWhatFollowsTheLastPoint)
{
    const std::pair<const char*, int64_t> cases[] = {
        {"10.2.1980", 1980}, {"10.2", 2},  {"10", -1},  {"10.", -1}, {"", -1},
        {"1.0", -1},         {"1.-3", -1}, {"1.x", -1}, {"1.7b", 7}, {"1.99999999999999999999", -1},
    };
    for (const auto& [version, build] : cases)
        EXPECT_EQ(ParseAppBuildNumber(version), build) << version;
}

TEST(WindowTextsTest, LongFileNamesAreShortenedInTheMiddle)
{
    const std::string fortyOne = "abcdefghijklmnopqrstuvwxyz0123456789ABCDE";
    ASSERT_EQ(fortyOne.size(), 41u);
    EXPECT_EQ(BuildOpenSaveOperationText("Opening", fortyOne),
              "Opening \"abcdefghijklmnopqr…xyz0123456789ABCDE\"");
    const std::string forty = fortyOne.substr(0, 40);
    EXPECT_EQ(BuildOpenSaveOperationText("Saving", forty), "Saving \"" + forty + "\"");
    // Characters, not bytes, are counted.
    std::string wide;
    for (int i = 0; i < 41; ++i)
        wide += "é";
    EXPECT_EQ(BuildOpenSaveOperationText("Opening", wide),
              "Opening \"" + wide.substr(0, 36) + "…" + wide.substr(0, 36) + "\"");
}
