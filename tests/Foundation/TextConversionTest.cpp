#include "Foundation/Text/TextConversion.h"

#include "Support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace
{

std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (const unsigned char c : bytes)
    {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// What the machine's iconv program makes of the bytes.
std::string IconvProgram(const std::string& from, const std::string& bytes)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorv-iconv-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return {};
    close(fd);
    const std::filesystem::path path = pattern;
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string command = "iconv -f " + from + " -t UTF-8 " + path.string();
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
            out.append(buf, n);
        pclose(pipe);
    }
    std::filesystem::remove(path);
    return out;
}

} // namespace

TEST(TextConversion, EmptyTextInEveryDirection)
{
    EXPECT_EQ(OsToUtf8(L""), "");
    EXPECT_EQ(Utf8ToOs(""), L"");
    EXPECT_EQ(OsToNarrow(L""), "");
    EXPECT_EQ(CharsetToOs("", "ISO-8859-2"), L"");
    EXPECT_EQ(OsToCharset(L"", "ISO-8859-2"), "");
    EXPECT_EQ(ConvertToUtf8("", "utf-8"), "");
    EXPECT_TRUE(IsValidUtf8(""));
}

TEST(TextConversion, WideAndUtf8RoundTrip)
{
    const OsString samples[] = {L"abc",
                                L"caf\u00e9",
                                L"\u65e5\u672c\u8a9e",
                                L"\U0001F600 smile",
                                OsString(40, L'x') + L"\u00fc",
                                L"short\u00e9"};
    for (const OsString& s : samples)
    {
        EXPECT_EQ(Utf8ToOs(OsToUtf8(s)), s);
        EXPECT_EQ(OsToUtf8NoShortcut(s.data(), s.size()), OsToUtf8(s));
    }
    EXPECT_EQ(Hex(OsToUtf8(L"\u00e9")), "C3 A9");
    EXPECT_EQ(Hex(CodePointToUtf8(0x20AC)), "E2 82 AC");
    EXPECT_EQ(CodePointToUtf8('A'), "A");
}

TEST(TextConversion, InvalidInputBecomesReplacementAndConversionGoesOn)
{
    // An invalid byte no longer ends the conversion.
    EXPECT_EQ(Utf8ToOs(Bytes({0x61, 0x62, 0x63, 0xFF, 0x64})), L"abc\uFFFDd");
    // A truncated sequence at the end.
    EXPECT_EQ(Utf8ToOs(Bytes({0x61, 0xE2, 0x82})), L"a\uFFFD");
    // A surrogate in wide text.
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    EXPECT_EQ(Hex(OsToUtf8(bad)), "61 EF BF BD 62");
    // The utfstring form stops at the first zero byte; the view form does not.
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(Utf8ToOs(withZero), L"ab");
    EXPECT_EQ(Utf8ToOs(std::string_view(withZero)), OsString(L"ab\0cd", 5));
}

TEST(TextConversion, OsToNarrowStopsAtZero)
{
    const OsString path(L"/tmp/a\0b", 8);
    EXPECT_EQ(OsToNarrow(path), "/tmp/a");
}

TEST(TextConversion, CharsetConversions)
{
    // Names are upper-cased before use.
    EXPECT_EQ(CharsetToOs("\xB1", "iso-8859-2"), L"\u0105");
    EXPECT_EQ(OsToCharset(L"\u0105z", "iso-8859-2"), "\xB1z");
    // A character the target cannot hold is dropped; the rest survives.
    EXPECT_EQ(OsToCharset(L"a\u65e5b", "ISO-8859-1"), "ab");
    // An unknown charset gives the empty text.
    EXPECT_EQ(CharsetToOs("abc", "no-such-charset"), L"");
}

TEST(Utf8Validation, Cases)
{
    struct Case
    {
        std::string bytes;
        bool valid;
        std::string sanitized;
    };
    const Case cases[] = {
        {"plain ascii", true, "plain ascii"},
        {Bytes({0x61, 0xC3, 0x28}), false, "61 28"},
        {Bytes({0x61, 0xEF, 0xBF, 0xBF, 0x62}), false, "61 62"}, // U+FFFF
        {Bytes({0xEF, 0xBF, 0xBE}), false, ""},                  // U+FFFE
        {Bytes({0xEF, 0xB7, 0x90}), true, "EF B7 90"},           // U+FDD0 is kept
        {Bytes({0xF4, 0x90, 0x80, 0x80}), false, ""},            // above U+10FFFF
        {Bytes({0xF0, 0x9F, 0xBF, 0xBE}), false, ""},            // U+1FFFE
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), true, "F0 9F 98 80"},  // U+1F600
        {Bytes({0xED, 0xA0, 0x80}), false, ""},                  // surrogate
        {Bytes({0xC0, 0xAF, 0x41}), false, "41"},                // overlong
        {Bytes({0xE0, 0x80, 0xAF}), false, ""},                  // overlong
        {Bytes({0x80, 0x41, 0xBF}), false, "41"},                // stray continuations
        {Bytes({0xC3, 0xA9, 0xF5, 0x41}), false, "C3 A9 41"},    // F5 never leads
        {Bytes({0xE2, 0x82}), false, ""},                        // cut short
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Hex(c.bytes));
        EXPECT_EQ(IsValidUtf8(c.bytes.c_str()), c.valid);
        utfstring s = c.bytes;
        SanitizeUtf8(s);
        EXPECT_EQ(c.valid ? s : Hex(s), c.valid ? c.bytes : c.sanitized);
        EXPECT_TRUE(IsValidUtf8(s.c_str()));
    }
}

TEST(Utf8Validation, SanitizeKeepsValidTextWholeAndCutsInvalidAtZero)
{
    utfstring valid("ok\0\xFF", 4);
    SanitizeUtf8(valid);
    EXPECT_EQ(valid.size(), 4u); // valid up to its zero byte: left alone

    utfstring invalid("\xFFok\0tail", 8);
    SanitizeUtf8(invalid);
    EXPECT_EQ(invalid, "ok");
}

TEST(Utf8Validation, StripNonAscii)
{
    std::string ascii = "abc";
    StripNonAscii(ascii);
    EXPECT_EQ(ascii, "abc");
    std::string mixed("a\xC3\xA9"
                      "b\0\x80z",
                      6);
    StripNonAscii(mixed);
    EXPECT_EQ(mixed, "ab");
}

TEST(EncodingLabels, TableHasEveryLabel)
{
    EXPECT_EQ(EncodingLabelCount(), 221u);
    struct Case
    {
        const char* label;
        const char* text;
        int code;
    };
    const Case cases[] = {
        {"utf-8", nullptr, kEncodingUtf8},
        {"UTF-8", nullptr, kEncodingUtf8},
        {"Shift_JIS", nullptr, kEncodingShiftJis},
        {"windows-1251", nullptr, kEncodingWindows1251},
        {"latin5", nullptr, kEncodingWindows1254},
        {"ISO-8859-1", nullptr, kEncodingWindows1252},
        {"utf-16", nullptr, kEncodingUtf16LE},
        {"utf-32be", nullptr, kEncodingUtf32BE},
        {"hz-gb-2312", nullptr, kEncodingReplacement},
        {" utf-8 ", nullptr, kEncodingNone},          // not trimmed, not in the table
        {" utf-8 ", "caf\xC3\xA9", kEncodingUtf8},    // valid UTF-8 text
        {"no-such", "caf\xE9", kEncodingWindows1252}, // other text
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LookupEncodingLabel(c.label, c.text), c.code);
    }
    EXPECT_STREQ(CodePageToIconvName(kEncodingShiftJis), "CP932");
    EXPECT_STREQ(CodePageToIconvName(kEncodingWindows1251), "CP1251");
    EXPECT_STREQ(CodePageToIconvName(kEncodingWindows1252), "CP1252");
    EXPECT_STREQ(CodePageToIconvName(999), "ISO8859-1");
}

TEST(EncodingLabels, AgreeWithTheEncodingStandard)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(headings, "encoding/encodings.json");
    // The iconv converter each standard encoding must be decoded with.
    const std::map<std::string, std::string> expected = {
        {"UTF-8", "UTF-8"},
        {"IBM866", "IBM866"},
        {"ISO-8859-2", "ISO8859-2"},
        {"ISO-8859-3", "ISO8859-3"},
        {"ISO-8859-4", "ISO8859-4"},
        {"ISO-8859-5", "ISO8859-5"},
        {"ISO-8859-6", "ISO8859-6"},
        {"ISO-8859-7", "ISO8859-7"},
        {"ISO-8859-8", "ISO8859-8"},
        {"ISO-8859-8-I", "ISO8859-8"},
        {"ISO-8859-10", "ISO8859-10"},
        {"ISO-8859-13", "ISO8859-13"},
        {"ISO-8859-14", "ISO8859-14"},
        {"ISO-8859-15", "ISO8859-15"},
        {"ISO-8859-16", "ISO8859-16"},
        {"KOI8-R", "KOI8-R"},
        {"KOI8-U", "KOI8-U"},
        {"macintosh", "MACINTOSH"},
        {"windows-874", "ISO8859-11"},
        {"windows-1250", "CP1250"},
        {"windows-1251", "CP1251"},
        {"windows-1252", "CP1252"},
        {"windows-1253", "CP1253"},
        {"windows-1254", "CP1254"},
        {"windows-1255", "CP1255"},
        {"windows-1256", "CP1256"},
        {"windows-1257", "CP1257"},
        {"windows-1258", "CP1258"},
        {"x-mac-cyrillic", "MAC-CYRILLIC"},
        {"GBK", "GB2312"},
        {"gb18030", "GB18030"},
        {"Big5", "BIG-5"},
        {"EUC-JP", "EUC-JP"},
        {"ISO-2022-JP", "ISO-2022-JP"},
        {"Shift_JIS", "CP932"},
        {"EUC-KR", "EUC-KR"},
        {"UTF-16BE", "UTF-16BE"},
        {"UTF-16LE", "UTF-16LE"},
    };
    int checked = 0;
    for (const auto& heading : headings)
        for (const auto& encoding : heading["encodings"])
        {
            const std::string name = encoding["name"];
            for (const auto& labelJson : encoding["labels"])
            {
                const std::string label = labelJson;
                const int code = LookupEncodingLabel(label.c_str(), nullptr);
                if (code == kEncodingNone)
                    continue; // labels the standard added after our table was drawn up
                SCOPED_TRACE(name + " / " + label);
                if (name == "replacement")
                    EXPECT_EQ(code, kEncodingReplacement);
                else if (name == "x-user-defined")
                    EXPECT_EQ(code, kEncodingUserDefined);
                else
                {
                    ASSERT_TRUE(expected.count(name));
                    EXPECT_EQ(CodePageToIconvName(code), expected.at(name));
                }
                ++checked;
            }
        }
    EXPECT_GE(checked, 215);
}

TEST(ConvertToUtf8, DeclaredLabels)
{
    struct Case
    {
        std::string text;
        const char* label;
        std::string expectedHex;
    };
    const Case cases[] = {
        // A UTF-8 label on text that cannot be UTF-8 decodes it as windows-1252.
        {"caf\xE9", "UTF-8", "63 61 66 C3 A9"},
        {"caf\xE9", "utf-8", "63 61 66 C3 A9"},
        {"c\xE9"
         "A",
         "Utf-8", "63 C3 A9 41"},
        {"c\xC3\xA9", "UTF-8", "63 C3 A9"},
        // Labels that are not in the table.
        {"c\xC3\xA9", " utf-8 ", "63 C3 A9"},
        {"c\xE9", "bogus", "63 C3 A9"},
        // Pure ASCII is copied whatever the label.
        {"plain", "shift_jis", "70 6C 61 69 6E"},
        // windows-1252 is not ISO-8859-1: 0x80 is the euro sign, 0x81 unassigned.
        {"\x80\x81", "windows-1252", "E2 82 AC C2 81"},
        {"\x93q\x94", "iso-8859-1", "E2 80 9C 71 E2 80 9D"},
        // Invalid sequences become U+FFFD and decoding goes on.
        {"\x82\xA0\xFFz", "shift_jis", "E3 81 82 EF BF BD 7A"},
        {"\x8F\x41", "replacement", "EF BF BD"},
        {"a\xF7", "x-user-defined", "61 EF 9F B7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.label) + ": " + Hex(c.text));
        EXPECT_EQ(Hex(ConvertToUtf8(c.text.c_str(), c.label)), c.expectedHex);
    }
}

TEST(ConvertToUtf8, WideUnicodeEncodingsAreNotCutAtZeroBytes)
{
    const std::string utf16le("h\0i\0\xE9\0", 6);
    EXPECT_EQ(ConvertToUtf8(std::string_view(utf16le), "utf-16le"), "hi\xC3\xA9");
    const std::string utf16be("\0h\0i", 4);
    EXPECT_EQ(ConvertToUtf8(std::string_view(utf16be), "UTF-16BE"), "hi");
    const std::string utf32le("A\0\0\0\x00\xF6\x01\0", 8);
    EXPECT_EQ(Hex(ConvertToUtf8(std::string_view(utf32le), "utf-32le")), "41 F0 9F 98 80");
    // An odd trailing byte is an incomplete unit.
    const std::string odd("h\0i", 3);
    EXPECT_EQ(Hex(ConvertToUtf8(std::string_view(odd), "utf-16le")), "68 EF BF BD");
}

TEST(ConvertToUtf8, MendedEncodingsMatchTheIconvProgram)
{
    if (std::system("command -v iconv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no iconv program on this machine";
    struct Case
    {
        const char* label;
        const char* iconvName;
        std::string bytes;
    };
    const Case cases[] = {
        {"windows-1250", "CP1250", "\x8A\xE8\xB9"},
        {"windows-1251", "CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"windows-1253", "CP1253", "\xC1\xE8\xE7\xED\xDC"},
        {"iso-8859-9", "CP1254", "\xDE\xFE\xD0\xF0\xDD\xFD"},
        {"windows-1254", "CP1254", "\x80\xDE\xFE"},
        {"windows-1255", "CP1255", "\xF9\xEC\xE5\xED"},
        {"windows-1256", "CP1256", "\xE3\xD1\xCD\xC8\xC7"},
        {"windows-1257", "CP1257", "\xE0\xE8\xE6"},
        {"windows-1258", "CP1258", "\xC3\xE2"},
        {"koi8-u", "KOI8-U", "\xA4\xA6\xA7\xAD"},
        {"ibm866", "IBM866", "\x8F\xE0\xA8\xA2\xA5\xE2"},
        {"macintosh", "MACINTOSH", "\x8E\x9A\xA5"},
        {"x-mac-cyrillic", "MAC-CYRILLIC", "\x8F\xF0\xE8"},
        {"gb18030", "GB18030", "\xC4\xE3\xBA\xC3\x81\x30\x81\x30"},
        {"windows-1252", "CP1252", "\x80\x9C\xE9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string expected = IconvProgram(c.iconvName, c.bytes);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Hex(ConvertToUtf8(c.bytes.c_str(), c.label)), Hex(expected));
    }
}

TEST(TextConversion, ReplaceAll)
{
    OsString s = L"a-b-c";
    EXPECT_EQ(ReplaceAll(s, L"-", L"--"), 2u);
    EXPECT_EQ(s, L"a--b--c");
    EXPECT_EQ(ReplaceAll(s, L"", L"x"), 0u);
    EXPECT_EQ(ReplaceAll(s, L"zz", L"x"), 0u);
    OsString t = L"aaa";
    EXPECT_EQ(ReplaceAll(t, L"a", L"aa"), 3u); // inserted text is not searched again
    EXPECT_EQ(t, L"aaaaaa");
}

TEST(TextConversion, LibraryInstanceCounter)
{
    const int before = GetLibraryInstanceCount();
    IncrementLibraryInstances();
    EXPECT_EQ(GetLibraryInstanceCount(), before + 1);
    DecrementLibraryInstances();
    EXPECT_EQ(GetLibraryInstanceCount(), before);
}
