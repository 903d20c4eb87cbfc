/*
 * Checks how Content-Type text is parsed into a record, and the helpers that read, serialise or
 * trim such values. Records are compared mainly through mimetest::Serialize, which writes
 * <failure> for an undefined record, so one string covers both outcomes. The shared JSON data goes
 * through RunParsingData, which converts both sides to bytes, puts the expected parameters in name
 * order and reports to a Tally.
 */
#include "WebAccess/Mime/MimeType.h"

#include "Support/TestData.h"
#include "WebAccess/MimeTestSupport.h"

#include <gtest/gtest.h>

using mimetest::IsomorphicBytes;
using mimetest::Serialize;

TEST(ParseMimeType, RecordsOfHeaderValues)
{
    struct Case
    {
        // Ends at the first zero byte, so inputs that contain one are tested separately with
        // std::string literals.
        const char* input;
        const char* serialized; // "<failure>" for an undefined record
    };
    // The first parameter of a name wins, but an empty value is dropped and does not claim the
    // name: charset="" followed by charset=b gives b. In "charset =utf-8" the blank belongs to the
    // name, which is then no token, so the parameter is lost. A backslash at the end of an open
    // quoted string is kept as part of the value.
    const Case cases[] = {
        {"Text/HTML; Charset=UTF-8", "text/html;charset=UTF-8"},
        {"Text/HTML; Charset=\"UTF-8\"", "text/html;charset=UTF-8"},
        {"text/html; charset =utf-8", "text/html"},
        {"text/html; charset=a; charset=b", "text/html;charset=a"},
        {"text/html; charset=", "text/html"},
        {"text/html; charset=\"\"", "text/html"},
        {"text/html; charset=\"\"; charset=b", "text/html;charset=b"},
        {"text/ html", "<failure>"},
        {"text", "<failure>"},
        {"/html", "<failure>"},
        {"text/", "<failure>"},
        {"", "<failure>"},
        {" \t\r\n", "<failure>"},
        {"\x0C"
         "text/html",
         "<failure>"},
        {"  text/html  ", "text/html"},
        {"text/html;x=\"a\\\"b\\\\c\"", "text/html;x=\"a\\\"b\\\\c\""},
        {"text/html;x=\"abc\\", "text/html;x=\"abc\\\\\""},
        {"text/html;x=\"abc\" junk ;y=z", "text/html;x=abc;y=z"},
        {"text/html;x=a b  ", "text/html;x=\"a b\""},
        {"text/html;;;x=1", "text/html;x=1"},
        {"text/html;x", "text/html"},
        {"text/html;b=2;a=1", "text/html;a=1;b=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Serialize(ParseMimeType(c.input)), c.serialized) << "input: " << c.input;
}

TEST(ParseMimeType, ZeroBytesAndHighBytes)
{
    using namespace std::string_literals;
    // Without the s suffix the text would end at the zero byte and parse as the valid text/ht.
    EXPECT_FALSE(ParseMimeType("text/ht\0ml"s).IsDefined());
    EXPECT_EQ(Serialize(ParseMimeType("text/html;x=\xE9t\xE9"s)), "text/html;x=\"\xE9t\xE9\""s);
    // A zero byte in a value costs only that parameter; in the subtype it makes the whole parse
    // fail.
    EXPECT_EQ(Serialize(ParseMimeType("text/html;x=a\0b"s)), "text/html");
}

TEST(SerializeMimeEssence, EssenceOrEmpty)
{
    EXPECT_EQ(SerializeMimeEssence(ParseMimeType("Image/SVG+XML; charset=utf-8")), "image/svg+xml");
    EXPECT_EQ(SerializeMimeEssence(ParseMimeType("nonsense")), "");
    // A record needs both halves; with only the type set the essence is empty, not "text/".
    MimeType half;
    half.type = "text";
    EXPECT_EQ(SerializeMimeEssence(half), "");
}

TEST(GetMimeParameter, MissingNameReadsEmpty)
{
    const MimeType mime = ParseMimeType("text/html; CHARSET=Shift_JIS; x=1");
    // Parsing lower-cases the parameter name but keeps the case of the value.
    EXPECT_EQ(GetMimeParameter(mime, "charset"), "Shift_JIS");
    EXPECT_EQ(GetMimeParameter(mime, "y"), "");
}

TEST(TrimTrailingHttpWhitespace, KeepsFormFeed)
{
    EXPECT_EQ(TrimTrailingHttpWhitespace("ab \t\r\n"), "ab");
    // Form feed is not HTTP white space, which is only tab, line feed, carriage return and space.
    EXPECT_EQ(TrimTrailingHttpWhitespace("ab\f"), "ab\f");
    EXPECT_EQ(TrimTrailingHttpWhitespace("  "), "");
}

namespace
{

// Why a case of the shared parsing data may come out differently here.
std::string ParsingDifference(const std::string& /*got*/, const std::string& expected)
{
    if (expected.find("=\"\"") != std::string::npos)
        return "an empty parameter value is dropped also when written as two double quotes";
    // With no reason, Tally::Fail turns the disagreement into a test failure.
    return {};
}

void RunParsingData(const nlohmann::json& data, const std::string& file)
{
    mimetest::Tally tally(file);
    for (const auto& item : data)
    {
        if (!item.is_object())
            continue; // a section comment
        // JSON holds é as the bytes C3 A9; the parser gets the single byte E9. The expected output
        // is converted the same way, so both sides compare as bytes.
        const std::string input = IsomorphicBytes(item["input"].get<std::string>());
        // The record keeps its parameters by name, so they are compared in that order.
        const std::string expected =
            item["output"].is_null()
                ? "<failure>"
                : mimetest::SortSerializedParameters(IsomorphicBytes(item["output"].get<std::string>()));
        const std::string got = Serialize(ParseMimeType(input));
        if (got == expected)
            tally.Pass();
        else
            tally.Fail("input " + nlohmann::json(item["input"]).dump() + " gave " + got + ", expected " +
                           expected,
                       ParsingDifference(got, expected));
    }
}

} // namespace

TEST(ParseMimeType, AgreesWithWebPlatformTests)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(data, "mime/mime-types.json");
    RunParsingData(data, "mime-types.json");
}

TEST(ParseMimeType, AgreesWithGeneratedWebPlatformTests)
{
    QUORV_LOAD_TESTDATA_OR_SKIP(data, "mime/generated-mime-types.json");
    // The file name is only the label that the tally prints.
    RunParsingData(data, "generated-mime-types.json");
}
