// The settings values: what each kind reports to the generic store
// operations, and the list helpers.
#include "Settings/PrefsValue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{

// Checks what a settings value offers to code that stores it without knowing its type: a kind
// number, a pointer to its data, a value name and a size. One table runs the same four calls over
// numbers, texts, lists, a map and colours. The later tests write to a value's member and read it
// back through the data pointer, then fill the lists to see how they grow. The values are built
// directly and no store is opened.
struct ValueCase
{
    const char* name;
    // A factory rather than an object, so that one table can cover unrelated derived types through
    // their common base; the value is built inside the traced loop turn.
    std::function<std::unique_ptr<CPrefsValue>()> make;
    int kind;
    // False for the lists, the map and the colours: they hand out a null pointer with size 0, so a
    // caller can't store them as one block.
    bool hasData;
    const wchar_t* valueName;
    // 8 is the width of the 64-bit number in bytes. Texts count characters with the terminator, so
    // a new, empty text already has size 1.
    size_t size;
};

} // namespace

TEST(PrefsValue, EachKindReportsItsKindDataNameAndSize)
{
    const ValueCase cases[] = {
        {"long", [] { return std::make_unique<CPrefsLong>(L"PageTimeout"); }, 2, true, L"PageTimeout", 8},
        {"utf8", [] { return std::make_unique<CPrefsUtfStr>(L"LastWrite"); }, 1, true, L"LastWrite", 1},
        {"wide", [] { return std::make_unique<CPrefsOsStr>(L"HomePage"); }, 1, true, L"HomePage", 1},
        {"utf8 list", [] { return std::make_unique<CPrefsUtfStrList>(L"Blocked URL List", L"Url%d"); }, 1,
         false, L"Url%d", 0},
        {"wide list", [] { return std::make_unique<CPrefsOsStrList>(L"Tool Paths", L"Tool%d"); }, 1, false,
         L"Tool%d", 0},
        {"vector", [] { return std::make_unique<CPrefsVector>(L"RecentScans", L"Url%d"); }, 2, false,
         L"Url%d", 0},
        {"map", [] { return std::make_unique<CPrefsLongMap>(L"Rule States"); }, 2, false, L"", 0},
        {"colours", [] { return std::make_unique<CPrefsColors>(L"CustomColors", L"Color%d-%d"); }, 2, false,
         L"Color%d-%d", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto value = c.make();
        EXPECT_EQ(value->GetKind(), c.kind);
        EXPECT_EQ(value->GetData() != nullptr, c.hasData);
        EXPECT_STREQ(value->GetValueName(), c.valueName);
        EXPECT_EQ(value->GetSize(), c.size);
    }
}

TEST(PrefsValue, NumbersAndTextsExposeTheirStorage)
{
    CPrefsLong number(L"PageDelay");
    number.m_value = -7;
    // The pointer is untyped, so the bytes are copied into a number of the same width. A negative
    // value also shows that the sign survives.
    int64_t read;
    std::memcpy(&read, number.GetData(), sizeof read);
    EXPECT_EQ(read, -7);

    // An empty text is one terminator; é is two UTF-8 bytes but one wide character.
    CPrefsUtfStr utf8(L"LastWrite");
    EXPECT_STREQ(static_cast<const char*>(utf8.GetData()), "");
    utf8.m_value = "\xC3\xA9";
    EXPECT_EQ(utf8.GetSize(), 3u);
    EXPECT_STREQ(static_cast<const char*>(utf8.GetData()), "\xC3\xA9");

    CPrefsOsStr wide(L"HomePage");
    EXPECT_STREQ(static_cast<const wchar_t*>(wide.GetData()), L"");
    wide.m_value = L"\u00E9";
    EXPECT_EQ(wide.GetSize(), 2u);
    EXPECT_STREQ(static_cast<const wchar_t*>(wide.GetData()), L"\u00E9");
}

TEST(PrefsValue, ListsAppendWithoutReorderingOrMerging)
{
    CPrefsUtfStrList utf8(L"SEO Keyword List", L"Key%d");
    // An index at or past the end gives null, on an empty list too, so a caller can walk up from 0
    // until null.
    EXPECT_EQ(utf8.GetAt(0), nullptr);
    utf8.Add("b");
    EXPECT_EQ(utf8.Add("a"), "a");
    utf8.Add("a");
    EXPECT_EQ(utf8.m_value, (std::vector<utfstring>{"b", "a", "a"}));
    EXPECT_STREQ(utf8.GetAt(2), "a");
    EXPECT_EQ(utf8.GetAt(3), nullptr);

    CPrefsOsStrList wide(L"Recent URL List", L"Url%d");
    wide.Add(L"x");
    wide.Add(L"x");
    EXPECT_EQ(wide.m_value, (std::vector<OsString>{L"x", L"x"}));
    EXPECT_STREQ(wide.GetAt(1), L"x");
    EXPECT_EQ(wide.GetAt(2), nullptr);

    CPrefsVector scans(L"RecentScans", L"Url%d");
    scans.Add({"http://a/", 4});
    scans.Add({"http://a/", 4});
    EXPECT_EQ(scans.m_value.size(), 2u);

    // New values start empty or zero.
    CPrefsColors colours(L"CustomColors", L"Color%d-%d");
    for (const auto& set : colours.m_value)
        EXPECT_EQ(set, (CPrefsColorSet{0, 0, 0, 0}));
    EXPECT_TRUE(CPrefsLongMap(L"Rule States").m_value.empty());
}
