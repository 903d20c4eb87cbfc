// The settings file's document: every value reads back exactly, a document
// that is not one of ours is refused, and writing replaces the file in one
// step.
#include "Settings/Linux/PrefsDocument.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

// Texts that XML carries only with care, or not at all.
const utfstring kAwkwardTexts[] = {
    "",
    " leading and trailing blanks ",
    "line\nfeed, carriage\rreturn, tab\t, crlf\r\n",
    "<tag attr=\"v\">&amp; 'quoted' ]]>",
    "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", // é, €, an emoji outside the BMP
    std::string("zero\0byte", 9),           // not XML at all
    "bell\x07 and escape\x1B",              // control characters
    "\xE9t\xE9",                            // Latin-1, not UTF-8
    "\xED\xA0\x80",                         // an encoded surrogate
    "\xEF\xBF\xBE",                         // U+FFFE
};

CStoredEntries AllKinds()
{
    CStoredEntries entries;
    entries["PageTimeout"] = CStoredValue::Integer(180000);
    entries["Min"] = CStoredValue::Integer(INT64_MIN);
    entries["Max"] = CStoredValue::Integer(INT64_MAX);
    entries["Empty List"] = CStoredValue::Array();
    CStoredValue texts = CStoredValue::Array();
    CStoredValue dict = CStoredValue::Dict();
    int n = 0;
    for (const auto& text : kAwkwardTexts)
    {
        texts.Append(CStoredValue::String(text));
        // The same texts as names of dictionary entries and of top-level keys.
        dict.Set(text, CStoredValue::String(std::to_string(n)));
        entries["text " + std::to_string(n++) + text] = CStoredValue::String(text);
    }
    entries["Texts"] = texts;
    entries["Dict"] = dict;
    entries["RecentScans"] = CStoredValue::Array(
        {CStoredValue::Array({CStoredValue::String("http://a/"), CStoredValue::Integer(5)}),
         CStoredValue::Array({CStoredValue::Integer(4), CStoredValue::String("swapped")})});
    entries["Nested"] =
        CStoredValue::Dict({{"inner", CStoredValue::Dict({{"deep", CStoredValue::Array()}})}});
    return entries;
}

} // namespace

TEST(PrefsDocument, EveryKindOfValueReadsBackExactly)
{
    const CStoredEntries written = AllKinds();
    const std::string text = FormatPrefsDocument(written);
    CStoredEntries read;
    std::string problem;
    ASSERT_TRUE(ParsePrefsDocument(text, read, problem)) << problem << "\n" << text;
    EXPECT_EQ(read, written);
    // Plain texts stay readable in the file.
    EXPECT_NE(text.find("<integer key=\"PageTimeout\">180000</integer>"), std::string::npos) << text;
}

TEST(PrefsDocument, DocumentsThatAreNotSettingsAreRefused)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"empty", ""},
        {"truncated", "<settings version=\"1\"><integer key=\"a\">1</integer>"},
        {"not XML", "PageTimeout=1000\n"},
        {"other root", "<prefs><integer key=\"a\">1</integer></prefs>"},
        {"bad integer", "<settings><integer key=\"a\">12x</integer></settings>"},
        {"empty integer", "<settings><integer key=\"a\"></integer></settings>"},
        {"integer overflow", "<settings><integer key=\"a\">9223372036854775808</integer></settings>"},
        {"unknown element", "<settings><real key=\"a\">1.5</real></settings>"},
        {"missing key", "<settings><integer>1</integer></settings>"},
        {"stray text", "<settings>junk<integer key=\"a\">1</integer></settings>"},
        {"element in a string", "<settings><string key=\"a\">x<b/></string></settings>"},
        {"bad hex", "<settings><string key=\"a\" encoding=\"hex\">4g</string></settings>"},
        {"unknown encoding", "<settings><string key=\"a\" encoding=\"rot13\">nop</string></settings>"},
        {"document type",
         "<!DOCTYPE settings [<!ENTITY e \"x\">]><settings><string key=\"a\">&e;</string></settings>"},
    };
    for (const auto& c : cases)
    {
        CStoredEntries entries;
        entries["left over"] = CStoredValue::Integer(1);
        std::string problem;
        EXPECT_FALSE(ParsePrefsDocument(c.text, entries, problem)) << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
}

TEST(PrefsDocument, WritingReplacesTheFileInOneStepAndKeepsItPrivate)
{
    TestHome home;
    const fs::path path = home.Root() / "Settings.xml";
    std::ofstream(path) << "old";
    CStoredEntries entries = AllKinds();
    std::string problem;
    ASSERT_TRUE(WritePrefsFile(path.string(), entries, problem)) << problem;

    // Only the file itself remains: the temporary file was renamed over it.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(home.Root()))
        if (entry.is_regular_file())
            files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Settings.xml"});
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CStoredEntries read;
    EXPECT_EQ(ReadPrefsFile(path.string(), read, problem), PrefsFileStatus::kRead) << problem;
    EXPECT_EQ(read, entries);

    // A folder that cannot take the temporary file leaves the old file alone.
    EXPECT_FALSE(WritePrefsFile((home.Root() / "missing" / "Settings.xml").string(), entries, problem));
    EXPECT_FALSE(problem.empty());
}

TEST(PrefsDocument, ReadingTellsMissingUnreadableAndMalformedApart)
{
    TestHome home;
    CStoredEntries entries;
    std::string problem;
    EXPECT_EQ(ReadPrefsFile((home.Root() / "none.xml").string(), entries, problem),
              PrefsFileStatus::kMissing);

    fs::create_directories(home.Root() / "folder.xml");
    EXPECT_EQ(ReadPrefsFile((home.Root() / "folder.xml").string(), entries, problem),
              PrefsFileStatus::kUnreadable);
    EXPECT_FALSE(problem.empty());

    std::ofstream(home.Root() / "bad.xml") << "<settings><integer key='a'>1</settings>";
    EXPECT_EQ(ReadPrefsFile((home.Root() / "bad.xml").string(), entries, problem),
              PrefsFileStatus::kMalformed);
    EXPECT_NE(problem.find("line 1"), std::string::npos) << problem;
}
