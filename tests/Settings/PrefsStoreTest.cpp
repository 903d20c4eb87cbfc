// The settings store: each kind of value through the settings file and back,
// how stored entries of other types read, and what happens to a file that
// is missing, broken or unreadable.
#include "Settings/PrefsStore.h"
#include "Foundation/LogTestSupport.h"
#include "Settings/PrefsValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

// Gives each store test a settings file it can write by hand and helpers that read it back through
// the store. A case puts XML text in place or saves values through an open store, closes the
// store, then loads into value objects and compares their m_value. The store is one shared state
// behind free functions: OpenPrefsStore must return 0 before reads and writes take effect, and
// ClosePrefsStore ends the session. Load and ReadNumber each wrap a full open, read and close, so
// call them with the store closed.
class PrefsStoreTest : public LogFixture
{
protected:
    void TearDown() override
    {
        // Closes the store before the base fixture goes down, so a case that stopped at a fatal
        // assertion does not pass an open store to the next one. Most cases arrive here with it
        // already closed, so a second close has to be harmless.
        ClosePrefsStore();
        LogFixture::TearDown();
    }

    // Asks for the path on each call instead of keeping it, because the last case changes the
    // environment between calls and expects the new answer.
    fs::path FilePath() const { return GetPrefsFilePath(); }

    // Puts a settings file of the given text in place.
    void WriteFile(const std::string& text) const
    {
        // An output stream does not create missing folders, so the parent has to exist first.
        fs::create_directories(FilePath().parent_path());
        // Binary mode keeps the bytes as given, which lets a case compare the file with its text
        // later. The temporary stream closes at the end of the statement, before the store can
        // open the file.
        std::ofstream(FilePath(), std::ios::binary) << text;
    }

    // A settings file holding the given entries, as the store writes them.
    void WriteEntries(const std::string& entries) const
    {
        // The entries go in as raw XML without escaping, so a caller must pass well-formed markup
        // with its own key attributes.
        WriteFile("<?xml version=\"1.0\"?>\n<settings version=\"1\">" + entries + "</settings>\n");
    }

    // Opens the store and loads the value.
    template <typename Value> void Load(Value& value)
    {
        // A fatal assertion leaves this helper but not the calling case, which then goes on with
        // its value unchanged.
        ASSERT_EQ(OpenPrefsStore(L""), 0);
        value.Load();
        ClosePrefsStore();
    }

    // Returns what ReadPrefsValue reports, so a case can tell a stored 0 from an entry that was
    // not used. The number itself arrives in the caller's object through GetData.
    bool ReadNumber(CPrefsLong& value)
    {
        // This has to be a non-fatal check, because the fatal ones can't be used in a function
        // that returns a value.
        EXPECT_EQ(OpenPrefsStore(L""), 0);
        const bool read = ReadPrefsValue(&value, value.GetData(), value.GetSize(), value.GetKind());
        ClosePrefsStore();
        return read;
    }
};

} // namespace

// Writes through one set of objects and reads through a second set with the same keys. The second
// set never receives the values directly, so a match can only have come through the file.
TEST_F(PrefsStoreTest, EveryKindOfValueRoundTripsThroughTheFile)
{
    CPrefsLong number(L"PageTimeout");
    CPrefsLong smallest(L"Smallest");
    CPrefsUtfStr utf8(L"LastWrite");
    CPrefsOsStr wide(L"UserAgentString");
    CPrefsUtfStrList utf8List(L"Blocked URL List", L"Url%d");
    CPrefsOsStrList wideList(L"Tool Paths", L"Tool%d");
    CPrefsVector scans(L"RecentScans", L"Url%d");
    CPrefsLongMap map(L"Rule States");
    CPrefsColors colours(L"CustomColors", L"Color%d-%d");

    // The two ends of the 64-bit range fail if a number passes through a narrower type or a double
    // on its way.
    number.m_value = INT64_MAX;
    smallest.m_value = INT64_MIN;
    // The text ends in a two-byte and a four-byte UTF-8 sequence, to show that both lengths
    // survive.
    utf8.m_value = "Tue, 05 Mar 2024 14:07:09 GMT \xC3\xA9\xF0\x9F\x98\x80";
    // Quotes, angle brackets and a literal "&amp;" need escaping in XML. Without it the "&amp;"
    // would come back as a bare "&".
    wide.m_value = L"Agent \"quoted\" <b>&amp;</b>\t\U0001F600";
    // The empty first item must keep its place in the list. The character 0x01 is not allowed in
    // XML 1.0, even as a character reference, so the store has to carry it in some other form.
    utf8List.m_value = {"", "*/private/*", "line\nbreak", "\x01"};
    wideList.m_value = {L"", L"/usr/bin/tool \u00E9"};
    scans.m_value = {{"http://a.example/", 5}, {"http://b.example/\xC3\xA9", 4}};
    // A name of one non-ASCII character, and numbers past 32 bits.
    map.m_value = {{"\xC3\xA9", 1}, {"R12", -3}, {"big", INT64_C(1) << 40}};
    // Negative parts and both 32-bit limits show that a part is kept as a signed number and not
    // cut to a 24-bit colour.
    colours.m_value = {CPrefsColorSet{-1, 0, 0xFFFFFF, INT32_MIN}, CPrefsColorSet{1, 2, 3, 4},
                       CPrefsColorSet{0x999999, 0x666666, 0x333333, 0xFFFFFF},
                       CPrefsColorSet{INT32_MAX, 5, 6, 7}};

    // The name given here differs from the empty one used for reading back below, yet the values
    // must be found, so the name must not separate the stored entries.
    ASSERT_EQ(OpenPrefsStore(L"/Sites/ignored"), 0);
    WritePrefsValue(&number, number.GetData(), number.GetSize(), number.GetKind());
    WritePrefsValue(&smallest, smallest.GetData(), smallest.GetSize(), smallest.GetKind());
    utf8.Save();
    wide.Save();
    utf8List.Save();
    wideList.Save();
    scans.Save();
    map.Save();
    colours.Save();
    ClosePrefsStore();
    ASSERT_TRUE(fs::exists(FilePath()));

    CPrefsLong number2(L"PageTimeout");
    CPrefsLong smallest2(L"Smallest");
    CPrefsUtfStr utf82(L"LastWrite");
    CPrefsOsStr wide2(L"UserAgentString");
    CPrefsUtfStrList utf8List2(L"Blocked URL List", L"Url%d");
    CPrefsOsStrList wideList2(L"Tool Paths", L"Tool%d");
    CPrefsVector scans2(L"RecentScans", L"Url%d");
    CPrefsLongMap map2(L"Rule States");
    CPrefsColors colours2(L"CustomColors", L"Color%d-%d");
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    EXPECT_TRUE(ReadPrefsValue(&number2, number2.GetData(), number2.GetSize(), number2.GetKind()));
    EXPECT_TRUE(ReadPrefsValue(&smallest2, smallest2.GetData(), smallest2.GetSize(), smallest2.GetKind()));
    utf82.Load();
    wide2.Load();
    utf8List2.Load();
    wideList2.Load();
    scans2.Load();
    map2.Load();
    colours2.Load();
    ClosePrefsStore();

    EXPECT_EQ(number2.m_value, number.m_value);
    EXPECT_EQ(smallest2.m_value, smallest.m_value);
    EXPECT_EQ(utf82.m_value, utf8.m_value);
    EXPECT_EQ(wide2.m_value, wide.m_value);
    EXPECT_EQ(utf8List2.m_value, utf8List.m_value);
    EXPECT_EQ(wideList2.m_value, wideList.m_value);
    EXPECT_EQ(scans2.m_value, scans.m_value);
    EXPECT_EQ(map2.m_value, map.m_value);
    EXPECT_EQ(colours2.m_value, colours.m_value);
}

TEST_F(PrefsStoreTest, NumbersReadFromStoredTextsAndKeepTheirDefaultOtherwise)
{
    // A text is read up to its first unusable character: " -5 apples" gives -5, and a text without
    // digits gives 0 but still counts as read. Twenty nines exceed the 64-bit range and stop at
    // INT64_MAX. An array, a dict or a missing key reports false and leaves the 77.
    const struct
    {
        const char* entry;
        bool read;
        int64_t value;
    } cases[] = {
        {"<string key=\"N\">12</string>", true, 12},
        {"<string key=\"N\">not a number</string>", true, 0},
        {"<string key=\"N\"> -5 apples</string>", true, -5},
        {"<string key=\"N\">99999999999999999999</string>", true, INT64_MAX},
        {"<integer key=\"N\">-42</integer>", true, -42},
        {"<array key=\"N\"><integer>1</integer></array>", false, 77},
        {"<dict key=\"N\"/>", false, 77},
        {"<integer key=\"Other\">1</integer>", false, 77},
    };
    for (const auto& c : cases)
    {
        WriteEntries(c.entry);
        CPrefsLong value(L"N");
        // 77 is not the result of any conversion in the table, so finding it afterwards means that
        // nothing was assigned.
        value.m_value = 77;
        EXPECT_EQ(ReadNumber(value), c.read) << c.entry;
        EXPECT_EQ(value.m_value, c.value) << c.entry;
    }
}

TEST_F(PrefsStoreTest, ListsAreReplacedOnlyByAnArrayOfTexts)
{
    CPrefsUtfStrList list(L"SEO Keyword List", L"Key%d");

    // An empty list is stored as an empty array, which empties a list.
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    // The list has not been given any items yet, so this stores the empty array.
    list.Save();
    ClosePrefsStore();
    // Filling the list again makes the check below meaningful: it can only be empty if the load
    // replaced it.
    list.m_value = {"a", "b"};
    Load(list);
    EXPECT_TRUE(list.m_value.empty());

    // One integer among the texts rejects the whole array, so "a" from the second entry must not
    // appear. A single text is not taken as a list of one.
    for (const char* entry :
         {"<string key=\"SEO Keyword List\">single</string>",
          "<array key=\"SEO Keyword List\"><string>a</string><integer>1</integer></array>",
          "<integer key=\"SEO Keyword List\">3</integer>"})
    {
        WriteEntries(entry);
        list.m_value = {"kept"};
        Load(list);
        EXPECT_EQ(list.m_value, std::vector<utfstring>{"kept"}) << entry;
    }

    CPrefsOsStrList wide(L"Recent URL List", L"Url%d");
    // The two bytes C3 A9 become the one wide character U+00E9, and the self-closed element reads
    // as an empty item instead of being skipped.
    WriteEntries("<array key=\"Recent URL List\"><string>\xC3\xA9</string><string/></array>");
    Load(wide);
    EXPECT_EQ(wide.m_value, (std::vector<OsString>{L"\u00E9", L""}));
}

TEST_F(PrefsStoreTest, RecentScansKeepOnlyWellFormedPairsWithAKnownMode)
{
    // Each inner array must be exactly a text followed by an integer. Three elements, swapped
    // order, a mode stored as text and a bare text are dropped one by one, without rejecting the
    // list. The pair with mode 7 stays, but its mode becomes 4.
    WriteEntries("<array key=\"RecentScans\">"
                 "<array><string>http://five/</string><integer>5</integer></array>"
                 "<array><string>http://seven/</string><integer>7</integer></array>"
                 "<array><string>http://three/</string><integer>4</integer><integer>4</integer></array>"
                 "<array><integer>4</integer><string>http://swapped/</string></array>"
                 "<array><string>http://text-mode/</string><string>5</string></array>"
                 "<string>http://bare/</string>"
                 "</array>");
    CPrefsVector scans(L"RecentScans", L"Url%d");
    // An old entry is put in first to show that a valid array replaces the list instead of adding
    // to it.
    scans.m_value = {{"http://old/", 4}};
    Load(scans);
    EXPECT_EQ(scans.m_value, (std::vector<CPrefsVectorEntry>{{"http://five/", 5}, {"http://seven/", 4}}));

    // Not an array: the list stays.
    WriteEntries("<string key=\"RecentScans\">x</string>");
    // The object still holds the two pairs from the load above, and those are what must remain.
    Load(scans);
    EXPECT_EQ(scans.m_value.size(), 2u);
}

TEST_F(PrefsStoreTest, MapsAddToWhatTheyHoldAndColoursTakeOnlyTheirNamedParts)
{
    WriteEntries(
        "<dict key=\"Rule States\">"
        "<string key=\"R1\">2</string><string key=\"R2\">junk</string><integer key=\"R3\">5</integer>"
        "</dict>"
        "<dict key=\"CustomColors\">"
        "<string key=\"Color0-Part1\">4294967295</string><string key=\"Color3-Part3\">255</string>"
        "<string key=\"Color1-Part0\">99999999999</string><string key=\"Color1-Part1\">-99999999999</string>"
        "<string key=\"Color4-Part0\">1</string>"
        "</dict>");
    CPrefsLongMap map(L"Rule States");
    // R1 is overwritten with 2 and R9 survives because the file does not name it. R2 is new and
    // gets 0, as "junk" has no digits.
    map.m_value = {{"R1", 0}, {"R9", 1}};
    Load(map);
    EXPECT_EQ(map.m_value, (std::map<utfstring, int64_t>{{"R1", 2}, {"R2", 0}, {"R3", 5}, {"R9", 1}}));

    CPrefsColors colours(L"CustomColors", L"Color%d-%d");
    // Every part starts at 7, so parts that the file does not name can be recognised afterwards.
    for (auto& set : colours.m_value)
        set = {7, 7, 7, 7};
    Load(colours);
    // 4294967295 is 0xFFFFFFFF, which as a signed 32-bit part is -1. Only part 1 of set 0 is
    // named, so the other three keep their 7.
    EXPECT_EQ(colours.m_value[0], (CPrefsColorSet{7, -1, 7, 7}));
    // Eleven-digit numbers do not fit 32 bits even unsigned, and these stop at the nearer limit
    // instead of wrapping.
    EXPECT_EQ(colours.m_value[1], (CPrefsColorSet{INT32_MAX, INT32_MIN, 7, 7}));
    EXPECT_EQ(colours.m_value[2], (CPrefsColorSet{7, 7, 7, 7}));
    EXPECT_EQ(colours.m_value[3], (CPrefsColorSet{7, 7, 7, 255}));
}

TEST_F(PrefsStoreTest, TheBenchmarkHistoryIsNeverReadBackAsText)
{
    CPrefsUtfStr benchmarks(L"Benchmarks");
    benchmarks.m_value = "<benchmarks/>";
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    benchmarks.Save();
    ClosePrefsStore();
    // A different text in memory tells the outcomes apart: a load that took the stored entry would
    // bring back "<benchmarks/>".
    benchmarks.m_value = "in memory";
    Load(benchmarks);
    EXPECT_EQ(benchmarks.m_value, "in memory");
}

TEST_F(PrefsStoreTest, AClosedStoreReadsAndWritesNothing)
{
    CPrefsLong number(L"PageTimeout");
    number.m_value = 5;
    CPrefsUtfStrList list(L"Blocked URL List", L"Url%d");
    list.m_value = {"kept"};
    EXPECT_FALSE(IsPrefsStoreOpen());
    // With no open store the write is dropped, not kept for later, and the read below reports
    // false without touching the number.
    WritePrefsValue(&number, number.GetData(), number.GetSize(), number.GetKind());
    list.Save();
    EXPECT_FALSE(ReadPrefsValue(&number, number.GetData(), number.GetSize(), number.GetKind()));
    list.Load();
    EXPECT_EQ(number.m_value, 5);
    EXPECT_EQ(list.m_value, std::vector<utfstring>{"kept"});
    // A dropped write must not create the file either.
    EXPECT_FALSE(fs::exists(FilePath()));

    // Opening and closing without a change writes no file either.
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    ClosePrefsStore();
    EXPECT_FALSE(fs::exists(FilePath()));
}

TEST_F(PrefsStoreTest, TheCrashReportingPreferenceDefaultsToOneAndLeavesTheStoreClosed)
{
    // With no file yet the answer is the default 1. Getter and setter open and close the store
    // themselves, so a caller needs no session of its own.
    EXPECT_EQ(GetCrashReportingPref(), 1);
    SetCrashReportingPref(2);
    EXPECT_FALSE(IsPrefsStoreOpen());
    EXPECT_EQ(GetCrashReportingPref(), 2);
    SetCrashReportingPref(0);

    ASSERT_EQ(OpenPrefsStore(L""), 0);
    // 0 differs from the default, so a stored 0 is not mistaken for a missing entry. The call also
    // ends the session opened above, so a caller that had the store open must open it again.
    EXPECT_EQ(GetCrashReportingPref(), 0);
    EXPECT_FALSE(IsPrefsStoreOpen());
}

TEST_F(PrefsStoreTest, AFileThatDoesNotParseIsSetAsideAndDefaultsAreUsed)
{
    // The closing settings tag is missing, so the whole file fails to parse although its one entry
    // looks complete.
    const std::string broken = "<settings><integer key=\"PageTimeout\">1000</integer>";
    WriteFile(broken);
    g_theLog.Start(kLogError);
    testing::internal::CaptureStderr();
    CPrefsLong number(L"PageTimeout");
    number.m_value = 180000;
    // ReadNumber also expects the open to return 0, so a file that does not parse still gives a
    // usable, empty store.
    EXPECT_FALSE(ReadNumber(number));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(number.m_value, 180000);

    // The broken file was renamed, not overwritten, and holds what it held.
    std::vector<fs::path> aside;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    for (const auto& entry : fs::directory_iterator(FilePath().parent_path()))
        if (entry.path().filename().string().rfind("Settings.xml.bad-", 0) == 0)
            aside.push_back(entry.path());
    // This check is fatal because the lines below use the first element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadWholeFile(aside[0]), broken);
    EXPECT_FALSE(fs::exists(FilePath()));
    EXPECT_NE(said.find("set aside as " + aside[0].string()), std::string::npos) << said;

    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("does not parse"), std::string::npos) << entries[0];
    EXPECT_NE(entries[0].find("set aside as"), std::string::npos) << entries[0];

    // The next write starts a new file; a second broken file goes aside
    // beside the first without replacing it.
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    // Stores the 180000 that the number kept, which the read after it must find in the new file.
    WritePrefsValue(&number, number.GetData(), number.GetSize(), number.GetKind());
    ClosePrefsStore();
    EXPECT_TRUE(ReadNumber(number));
    WriteFile("garbage");
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenPrefsStore(L""), 0);
    testing::internal::GetCapturedStderr();
    ClosePrefsStore();
    size_t setAside = 0;
    for (const auto& entry : fs::directory_iterator(FilePath().parent_path()))
        setAside += entry.path().filename().string().rfind("Settings.xml.bad-", 0) == 0;
    EXPECT_EQ(setAside, 2u);
    // The first file set aside must still hold its own text, not "garbage".
    EXPECT_EQ(ReadWholeFile(aside[0]), broken);
}

TEST_F(PrefsStoreTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    // A folder where the file should be: it exists but cannot be read as one.
    fs::create_directories(FilePath() / "inside");
    testing::internal::CaptureStderr();
    // Unlike a file that does not parse, one that cannot be read makes the open fail with 2, and
    // the store stays closed.
    EXPECT_EQ(OpenPrefsStore(L""), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
    EXPECT_FALSE(IsPrefsStoreOpen());
    CPrefsLong number(L"PageTimeout");
    WritePrefsValue(&number, number.GetData(), number.GetSize(), number.GetKind());
    ClosePrefsStore();
    // The inner folder shows that the path was neither renamed, replaced nor emptied by the write
    // and the close.
    EXPECT_TRUE(fs::is_directory(FilePath() / "inside"));
}

TEST_F(PrefsStoreTest, TheFileLivesInTheUsersConfigFolder)
{
    EXPECT_EQ(FilePath(), m_home.Root() / "config" / "Quorvane Software" / "Quorvane" / "Settings.xml");
    // Without the variable the path falls back to ".config" in the home folder.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FilePath(), m_home.Root() / ".config" / "Quorvane Software" / "Quorvane" / "Settings.xml");
    // A relative value counts as unset, so the file cannot end up depending on the current folder.
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(FilePath(), m_home.Root() / ".config" / "Quorvane Software" / "Quorvane" / "Settings.xml");
}
