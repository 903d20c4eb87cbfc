// The texts of a scan started from the main window: the scan type line, the
// remembered extra start addresses and the progress sheet's clock and
// shortened labels.
#include "Text/ScanTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Checks the text functions behind a scan by passing in values and comparing the results. The
// address functions form a chain: the remembered text is split into entries, entries that are no
// address are dropped, and the rest is joined again. Planning a folder scan builds on this by
// adding the folder's files to the remembered entries. The folder tests need real files, so they
// create them in a temporary folder that goes away with its object.
TEST(ScanTextsTest, TheScanTypeLineNamesTheScope)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Entire Site", "Map Entire Site"},       {"Folder", "Map Folder"}, {"Page", "Map Page"},
        {"Page and Links", "Map Page and Links"}, {"Pages", "Map "},        {"", "Map "},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(BuildScanTypeText(title), expected) << title;
}

TEST(ScanTextsTest, TheFourScopeTitlesDiffer)
{
    // A scope is recognised by its title wherever it is compared.
    const std::set<std::string_view> titles(std::begin(kScopeTitles), std::end(kScopeTitles));
    // The set compares the characters and keeps equal titles once, so a repeated title would leave
    // fewer than four.
    EXPECT_EQ(titles.size(), 4u);
    EXPECT_EQ(kScopeTitles[0], "Entire Site");
}

TEST(ScanTextsTest, OnlyAddressesAreRememberedJoinedByOneLineBreak)
{
    // Empty and blank entries sit at the start and in the middle, to show that dropping them
    // leaves no stray line break.
    const std::vector<std::string> entries = {"", "http://a.example/", "  ", "http://b.example/x"};
    EXPECT_EQ(JoinAdditionalURLs(entries), "http://a.example/\nhttp://b.example/x");
    EXPECT_EQ(KeepAdditionalURLs(entries),
              (std::vector<std::string>{"http://a.example/", "http://b.example/x"}));
    EXPECT_EQ(JoinAdditionalURLs({}), "");
    EXPECT_EQ(JoinAdditionalURLs({""}), "");
}

TEST(ScanTextsTest, TheRememberedFormSplitsAtLineBreaks)
{
    // Splitting keeps empty pieces: an empty text gives one empty entry, not none, and a final
    // line break adds one at the end. Joining drops them again.
    EXPECT_EQ(SplitAdditionalURLs(""), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitAdditionalURLs("a\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitAdditionalURLs("a\n"), (std::vector<std::string>{"a", ""}));
    // Joining what was split keeps the addresses and their order.
    const std::string stored = "http://a.example/\nhttp://b.example/";
    EXPECT_EQ(JoinAdditionalURLs(SplitAdditionalURLs(stored)), stored);
}

TEST(ScanTextsTest, TheClockShowsHoursMinutesAndSeconds)
{
    // Hours are not wrapped into days or held to two digits: 360000 / 3600 gives 100. For 3725 the
    // parts are 3600 + 2 * 60 + 5.
    const std::pair<int, std::string> cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {3661, "01:01:01"}, {360000, "100:00:00"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(TimeStringFromSeconds(seconds), expected) << seconds;
}

TEST(ScanTextsTest, TheSpokenClockCountsItsUnits)
{
    // Leading units that are zero are left out, but once a larger unit is named the smaller ones
    // follow even at zero, as 3600 shows. Exactly 1 takes the singular.
    const std::pair<int, std::string> cases[] = {
        {0, "0 seconds"},
        {1, "1 second"},
        {61, "1 minute, 1 second"},
        {65, "1 minute, 5 seconds"},
        {3600, "1 hour, 0 minutes, 0 seconds"},
        {3661, "1 hour, 1 minute, 1 second"},
        {7322, "2 hours, 2 minutes, 2 seconds"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(AccessibilityTimeStringFromSeconds(seconds), expected) << seconds;
}

TEST(ScanTextsTest, LabelsLongerThanTheMaximumAreCut)
{
    const std::string exact(70, 'a');
    EXPECT_EQ(ShortenedStringFromString(exact, 70), exact);
    // The maximum counts the kept characters, not the dots: 71 characters become 70 plus three
    // dots.
    EXPECT_EQ(ShortenedStringFromString(exact + "b", 70), exact + "...");
    // Characters, not bytes, are counted.
    std::string accented;
    // Each letter takes two bytes in UTF-8, so the text has 70 characters in 140 bytes. A count of
    // bytes would cut it, possibly in the middle of a letter.
    for (int i = 0; i < 70; ++i)
        accented += "\xC3\xA9";
    EXPECT_EQ(ShortenedStringFromString(accented, 70), accented);
    EXPECT_EQ(ShortenedStringFromString(accented + "x", 70), accented + "...");
}

namespace
{
// A folder of its own under the system's temporary folder, gone with the object.
struct TemporaryFolder
{
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorv-scan-folder-XXXXXX").string();
        // mkdtemp writes the final name into pattern itself, so it is read after the call. On
        // failure the path stays empty, which the tests check before they write any file.
        path = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing a file-system error,
        // which would end the program if it left a destructor.
        std::filesystem::remove_all(path, ignored);
    }
    void Write(const std::string& name) const { std::ofstream(path / name) << "<p>" << name << "</p>"; }
    std::filesystem::path path;
};

// Adds the scheme without percent-encoding, so it fits only paths whose characters need none.
std::string FileUrl(const std::filesystem::path& file)
{
    return "file://" + file.string();
}
} // namespace

TEST(ScanTextsTest, AFolderScansItsFirstFileWithTheOthersAfterTheRememberedAddresses)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const char* name : {"a.html", "b.html", "c.html", ".hidden.html"})
        folder.Write(name);
    const std::optional<LocalFolderScan> plan =
        PlanLocalFolderScan(folder.path, "http://kept.example/\n::no address::");
    ASSERT_TRUE(plan);
    // The files in the listing's order: the first is the start, the others follow the remembered entries.
    std::set<std::string> files = {FileUrl(folder.path / "a.html"), FileUrl(folder.path / "b.html"),
                                   FileUrl(folder.path / "c.html")};
    // The order of a directory listing is not fixed, so any of the three visible files may be the
    // start. The other two are compared as a set.
    ASSERT_EQ(files.count(plan->startUrl), 1u);
    files.erase(plan->startUrl);
    // Two remembered entries plus the two files left over; fatal on a mismatch because the entries
    // are indexed below.
    ASSERT_EQ(plan->remembered.size(), 4u);
    EXPECT_EQ(plan->remembered[0], "http://kept.example/");
    EXPECT_EQ(plan->remembered[1], "::no address::");
    EXPECT_EQ(std::set<std::string>(plan->remembered.begin() + 2, plan->remembered.end()), files);
    // The scan starts from the addresses alone; the hidden file is left out.
    EXPECT_EQ(plan->extraUrls,
              (std::vector<std::string>{"http://kept.example/", plan->remembered[2], plan->remembered[3]}));
}

TEST(ScanTextsTest, AFolderWithoutFilesIsNoAddress)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    EXPECT_FALSE(PlanLocalFolderScan(folder.path, ""));
    // A hidden file does not count as a file to scan, and a remembered address alone does not make
    // a plan either.
    folder.Write(".only-hidden.html");
    EXPECT_FALSE(PlanLocalFolderScan(folder.path, "http://kept.example/"));
}

TEST(ScanTextsTest, AFilePathBecomesAPercentEncodedFileAddress)
{
    // The third slash is the path's own, so slashes stay as they are. Each byte of an accented
    // letter is encoded separately, and # becomes %23 because it would otherwise begin a fragment.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/tmp/report.htm", "file:///tmp/report.htm"},
        {"/tmp/my site/r\xC3\xA9sum\xC3\xA9 #1.htm", "file:///tmp/my%20site/r%C3%A9sum%C3%A9%20%231.htm"},
        // A relative or empty path is no report's address.
        {"report.htm", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, url] : cases)
        EXPECT_EQ(FileURLFromPath(path), url) << path;
}
