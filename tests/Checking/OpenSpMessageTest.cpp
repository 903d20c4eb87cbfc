// The reading of OpenSP's plain message form and of its character texts.
#include "Checking/OpenSpMessage.h"

#include <gtest/gtest.h>

namespace
{

struct MessageCase
{
    const wchar_t* message;
    int32_t line;
    int32_t column;
    const wchar_t* number;
    const wchar_t* severity;
    const wchar_t* text;
};

TEST(OpenSpMessage, ReadsThePlainForm)
{
    const MessageCase cases[] = {
        {L"/tmp/a/page.html:3:13:139910225356232.108:E: there is no attribute \"FOO\"\n", 3, 13, L"108", L"E",
         L"there is no attribute \"FOO\""},
        // Further lines name related places and are not read.
        {L"p.html:7:78:140244682368456.68:E: end tag for \"B\" omitted, but its declaration does not permit "
         L"this\n"
         L"p.html:7:53: start tag was here\n",
         7, 78, L"68", L"E", L"end tag for \"B\" omitted, but its declaration does not permit this"},
        {L"p.html:3:20:1.338:W: cannot generate system identifier for general entity \"nbspx\"", 3, 20,
         L"338", L"W", L"cannot generate system identifier for general entity \"nbspx\""},
        // A file name with colons and digits.
        {L"/tmp/x:1:2:/page.html:1:0:99.344:E: no document type declaration; implying \"<!DOCTYPE HTML "
         L"SYSTEM>\"",
         1, 0, L"344", L"E", L"no document type declaration; implying \"<!DOCTYPE HTML SYSTEM>\""},
        // No place in the input.
        {L"139773718164936.2201:E: cannot open \"/nonexist.html\" (No such file or directory)\n", 0, 0,
         L"2201", L"E", L"cannot open \"/nonexist.html\" (No such file or directory)"},
        // The text is trimmed, its characters above 127 and controls read as "?".
        {L"p.html:2:4:5.76:I: \t element \u00e9\x01 undefined \f\r\n", 2, 4, L"76", L"I",
         L"element ?? undefined"},
        // A text keeps its colons.
        {L"p.html:9:1:5.131:W: see: E: this", 9, 1, L"131", L"W", L"see: E: this"},
        // Not the form: nothing is read.
        {L"something else entirely", 0, 0, L"", L"", L""},
        {L"p.html:3:x:5.108:E: text", 0, 0, L"", L"", L""},
        {L"", 0, 0, L"", L"", L""},
    };
    for (const MessageCase& c : cases)
    {
        const COpenSpMessage parsed = ParseOpenSpMessage(c.message);
        SCOPED_TRACE(testing::Message() << std::wstring(c.message).size());
        EXPECT_EQ(parsed.m_line, c.line);
        EXPECT_EQ(parsed.m_column, c.column);
        EXPECT_EQ(parsed.m_number, c.number);
        EXPECT_EQ(parsed.m_severity, c.severity);
        EXPECT_EQ(parsed.m_text, c.text);
    }
}

TEST(OpenSpMessage, ReadsCodePoints128To159AsWindows1252)
{
    const uint32_t text[] = {'a', 0x80, 0x81, 0x93, 0x9D, 0x9F, 0xE9, 0x1F600};
    EXPECT_EQ(CharStringToOs(text, std::size(text)), L"a\u20ac\u0081\u201c\u009d\u0178\u00e9\U0001F600");
    EXPECT_EQ(CharStringToOs(text, 0), L"");
}

} // namespace
