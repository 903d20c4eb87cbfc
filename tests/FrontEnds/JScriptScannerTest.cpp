/*
 * Feeds scripts to CJScriptScanner and compares the tokens, their lines, and the comments and line
 * ends it hands to its driver. Scan does the common work: it runs a scanner over a string with a
 * RecordingDriver, pulls tokens until the end code 0 and joins them into one line of NAME:value
 * pairs that a table row can state. Tests about columns or the lifetime of token texts drive the
 * scanner themselves and put it into code before the first yylex call.
 */
#include "FrontEnds/JScriptScanner.h"
#include "FrontEnds/JScriptParser.hh"
#include "FrontEnds/JScriptParserDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using token = yy::CJScriptParser::token;

// Records what the scanner passes on besides tokens.
class RecordingDriver : public CJScriptParserDriver
{
public:
    // Only Comment and Text record anything. The other callbacks stay empty, so a test can compare
    // the whole of calls with a short list.
    void BeginScript() override {}
    void EndScript() override {}
    void AddScriptLink(const char*, int) override {}
    void Comment(const yy::location& location, const char* text) override
    {
        // Both ends of the location are kept, so a comment over three lines reads "comment 1-3
        // ..." and a wrong end line shows up.
        calls.push_back("comment " + std::to_string(location.begin.line) + "-" +
                        std::to_string(location.end.line) + " " + text);
    }
    void Node(const char*, const yy::location&, const char*) override {}
    void Text(const char* text) override
    {
        // Only the first character is looked at: a text that starts with a line feed is "LF", and
        // everything else is taken as "CRLF", a lone carriage return included.
        calls.push_back(std::string("text ") + (text[0] == '\n' ? "LF" : "CRLF"));
    }
    void Attribute(const char*, const char*) override {}
    void OpenElement(const char*, const yy::location&, const char*) override {}
    void CloseElement(const char*) override {}
    void OpenStatement(const yy::location&) override {}
    void SetPosition(const yy::location&) override {}
    void CloseStatement() override {}
    void Error(const yy::location&) override {}

    std::vector<std::string> calls;
};

std::string TokenName(int code)
{
    static const std::map<int, std::string> names = {
        {token::IDENTIFIER, "IDENTIFIER"},
        {token::FUTURE_RESERVED, "FUTURE_RESERVED"},
        {token::KW_NULL, "KW_NULL"},
        {token::KW_TRUE, "KW_TRUE"},
        {token::KW_FALSE, "KW_FALSE"},
        {token::KW_THIS, "KW_THIS"},
        {token::INTEGER, "INTEGER"},
        {token::FLOAT, "FLOAT"},
        {token::STRING, "STRING"},
        {token::REGEX, "REGEX"},
        {token::KW_IF, "KW_IF"},
        {token::KW_VAR, "KW_VAR"},
        {token::KW_FUNCTION, "KW_FUNCTION"},
        {token::KW_VOID, "KW_VOID"},
        {token::OR_OP, "OR_OP"},
        {token::AND_OP, "AND_OP"},
        {token::EQ_OP, "EQ_OP"},
        {token::STRICT_EQ_OP, "STRICT_EQ_OP"},
        {token::NE_OP, "NE_OP"},
        {token::STRICT_NE_OP, "STRICT_NE_OP"},
        {token::INC_OP, "INC_OP"},
        {token::DEC_OP, "DEC_OP"},
        {token::SHL_OP, "SHL_OP"},
        {token::SHR_OP, "SHR_OP"},
        {token::LE_OP, "LE_OP"},
        {token::GE_OP, "GE_OP"},
        {token::ASSIGN_OP, "ASSIGN_OP"},
        {token::EXP_OP, "EXP_OP"},
        {token::KW_INSTANCEOF, "KW_INSTANCEOF"},
    };
    // Bison keeps codes below 256 for single-character tokens, so the code is the character itself
    // and ';' prints as "';'".
    if (code < 256)
        return std::string("'") + static_cast<char>(code) + "'";
    // A token that is not in the table prints as its number, so a failed comparison still tells
    // which token came.
    const auto found = names.find(code);
    return found != names.end() ? found->second : std::to_string(code);
}

struct ScanResult
{
    std::string tokens; // "NAME:value NAME:value ..."
    // One entry for each token, in the order of tokens.
    std::vector<int> lines;
    std::vector<std::string> calls;
};

// With inCode false the scanner starts in page text and gives no tokens until it meets a script
// tag.
ScanResult Scan(const std::string& text, bool inCode = true)
{
    // The scanner holds a pointer to the driver and reads from the stream, so both are declared
    // before it and are destroyed after it.
    RecordingDriver driver;
    std::istringstream input(text);
    CJScriptScanner scanner(input, &driver);
    scanner.SetLocation(1, 1);
    if (inCode)
        scanner.StartInCode();
    ScanResult result;
    // The bound keeps a scanner that never reaches the end from hanging the test. It also cuts off
    // a script of more than 10000 tokens without a failure, so inputs for Scan must stay below
    // that.
    for (int guard = 0; guard < 10000; ++guard)
    {
        const char* value = nullptr;
        yy::location location;
        const int code = scanner.yylex(&value, &location);
        if (code == 0)
        {
            // After the end, the end again.
            EXPECT_EQ(scanner.yylex(&value, &location), 0);
            break;
        }
        if (!result.tokens.empty())
            result.tokens += ' ';
        result.tokens += TokenName(code) + ":" + value;
        result.lines.push_back(location.begin.line);
        // This holds even for a string that contains a line end: the token is reported at one
        // line, the one where it starts.
        EXPECT_EQ(location.begin.line, location.end.line);
    }
    result.calls = driver.calls;
    return result;
}

struct TokenCase
{
    const char* input;
    const char* expected;
};

class JScriptScannerTokens : public testing::TestWithParam<TokenCase>
{
};

TEST_P(JScriptScannerTokens, GivesTokens)
{
    EXPECT_EQ(Scan(GetParam().input).tokens, GetParam().expected) << GetParam().input;
}

// Values show what the scanner strips: a string loses its quotes but keeps its backslashes, and a
// regular expression loses its slashes and gets its flags appended, so /a/gi becomes agi. A slash
// starts a regular expression after += or |=, but after a plain = it stays a single '/' token.
// Keywords match in upper or lower case and keep their spelling in the value. The longest operator
// wins, so >>>= is one token, while >>> has none of its own and splits into >> and >.
INSTANTIATE_TEST_SUITE_P(
    Cases, JScriptScannerTokens,
    testing::Values(
        TokenCase{"var x = 1;", "KW_VAR:var IDENTIFIER:x '=':= INTEGER:1 ';':;"},
        TokenCase{"VAR X", "KW_VAR:VAR IDENTIFIER:X"},
        TokenCase{"if iffy If CLASS Function", "KW_IF:if IDENTIFIER:iffy KW_IF:If FUTURE_RESERVED:CLASS "
                                               "KW_FUNCTION:Function"},
        TokenCase{"null TRUE false this void",
                  "KW_NULL:null KW_TRUE:TRUE KW_FALSE:false KW_THIS:this KW_VOID:void"},
        TokenCase{"x += /a\\/b/g;", "IDENTIFIER:x ASSIGN_OP:+= REGEX:a\\/bg ';':;"},
        TokenCase{"x = /a/g", "IDENTIFIER:x '=':= '/':/ IDENTIFIER:a '/':/ IDENTIFIER:g"},
        TokenCase{"x+=/a/gi;y", "IDENTIFIER:x ASSIGN_OP:+= REGEX:agi ';':; IDENTIFIER:y"},
        TokenCase{"x|=/a\\\\/;y", "IDENTIFIER:x ASSIGN_OP:|= REGEX:a\\\\ ';':; IDENTIFIER:y"},
        TokenCase{"s = 'it\\'s'", "IDENTIFIER:s '=':= STRING:it\\'s"},
        TokenCase{"s = \"say \\\"hi\\\"\";", "IDENTIFIER:s '=':= STRING:say \\\"hi\\\" ';':;"},
        // A string ending in an escaped backslash closes at its last quote.
        TokenCase{"p = 'C:\\\\'; q = 1;",
                  "IDENTIFIER:p '=':= STRING:C:\\\\ ';':; IDENTIFIER:q '=':= INTEGER:1 ';':;"},
        TokenCase{"p = \"\\\\\\\\\" + q", "IDENTIFIER:p '=':= STRING:\\\\\\\\ '+':+ IDENTIFIER:q"},
        TokenCase{"'unterminated", "STRING:unterminated"}, TokenCase{"1.5e3", "FLOAT:1.5 IDENTIFIER:e3"},
        TokenCase{"0x1F", "INTEGER:0 IDENTIFIER:x1F"}, TokenCase{".5", "'.':. INTEGER:5"},
        TokenCase{"5.", "FLOAT:5."}, TokenCase{"a-->b", "IDENTIFIER:a IDENTIFIER:b"},
        TokenCase{"<!-- a", "IDENTIFIER:a"},
        TokenCase{">>>= >>> **= ** ===",
                  "ASSIGN_OP:>>>= SHR_OP:>> '>':> ASSIGN_OP:**= EXP_OP:** STRICT_EQ_OP:==="},
        TokenCase{"a !== b != c == d",
                  "IDENTIFIER:a STRICT_NE_OP:!== IDENTIFIER:b NE_OP:!= IDENTIFIER:c EQ_OP:== "
                  "IDENTIFIER:d"},
        TokenCase{"a || b && c", "IDENTIFIER:a OR_OP:|| IDENTIFIER:b AND_OP:&& IDENTIFIER:c"},
        TokenCase{"i++ <= j-- >= k << 1", "IDENTIFIER:i INC_OP:++ LE_OP:<= IDENTIFIER:j DEC_OP:-- GE_OP:>= "
                                          "IDENTIFIER:k SHL_OP:<< INTEGER:1"},
        TokenCase{"a &= b ^= c %= d -= e *= f <<= g >>= h",
                  "IDENTIFIER:a ASSIGN_OP:&= IDENTIFIER:b ASSIGN_OP:^= "
                  "IDENTIFIER:c ASSIGN_OP:%= IDENTIFIER:d ASSIGN_OP:-= "
                  "IDENTIFIER:e ASSIGN_OP:*= IDENTIFIER:f ASSIGN_OP:<<= "
                  "IDENTIFIER:g ASSIGN_OP:>>= IDENTIFIER:h"},
        // Characters without a rule leave no token.
        TokenCase{"!a", "IDENTIFIER:a"},
        TokenCase{"a & b | c ^ ~d # @e `f` \\g", "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c IDENTIFIER:d "
                                                 "IDENTIFIER:e IDENTIFIER:f IDENTIFIER:g"},
        TokenCase{"caf\xC3\xA9 $x _y", "IDENTIFIER:caf IDENTIFIER:$x IDENTIFIER:_y"},
        TokenCase{"a instanceof b", "IDENTIFIER:a KW_INSTANCEOF:instanceof IDENTIFIER:b"},
        // Code stops at the end tag and resumes after the next script tag.
        TokenCase{"a</script> b c <script type=\"x\">d", "IDENTIFIER:a IDENTIFIER:d"},
        TokenCase{"a</SCRIPT><script/>b<script>c", "IDENTIFIER:a IDENTIFIER:c"}, TokenCase{"", ""}));

TEST(JScriptScanner, ZeroByteIsSkippedInCodeAndEndsAString)
{
    // The length has to be given, because a string built from a bare literal would stop at the
    // zero byte.
    EXPECT_EQ(Scan(std::string("a\0b", 3)).tokens, "IDENTIFIER:a IDENTIFIER:b");
    // The zero closes the string after "a", so b is read as code. The quote after b then opens a
    // second string, " c", which runs to the end of the input.
    EXPECT_EQ(Scan(std::string("'a\0b' c", 7)).tokens, "STRING:a IDENTIFIER:b STRING: c");
}

TEST(JScriptScanner, PageTextIsSkippedUntilAScriptTag)
{
    // Neither the paragraph before the script tag nor the z after the end tag leaves a token.
    EXPECT_EQ(Scan("<p>x</p>\n<script src=a.js>\nvar y;</script>z", false).tokens,
              "KW_VAR:var IDENTIFIER:y ';':;");
    const ScanResult result = Scan("<p>\r\n<script>\ny", false);
    EXPECT_EQ(result.lines, std::vector<int>{3});
}

TEST(JScriptScanner, LineCommentAndLineEndGoToTheDriver)
{
    const ScanResult result = Scan("// note\r\nx");
    // The comment's text stops before its line end, which arrives as a separate Text call.
    EXPECT_EQ(result.calls, (std::vector<std::string>{"comment 1-1 // note", "text CRLF"}));
    EXPECT_EQ(result.tokens, "IDENTIFIER:x");
    EXPECT_EQ(result.lines, std::vector<int>{2});
}

// Runs longer than one match of the scanner come back whole: a comment of a
// megabyte, one at the end of the input, and a long identifier.
TEST(JScriptScanner, LongRunsComeBackWhole)
{
    const std::string note(1024 * 1024, 'n');
    const ScanResult result = Scan("// " + note + "\nx // end");
    // The last comment has no line end after it, yet it is still passed on, and no Text call
    // follows.
    EXPECT_EQ(result.calls,
              (std::vector<std::string>{"comment 1-1 // " + note, "text LF", "comment 2-2 // end"}));
    EXPECT_EQ(result.tokens, "IDENTIFIER:x");

    const std::string name(200, 'v');
    EXPECT_EQ(Scan("var " + name + " = 1;").tokens,
              "KW_VAR:var IDENTIFIER:" + name + " '=':= INTEGER:1 ';':;");
    // Blanks, string text and regular expression text are tried at the same length as the comment,
    // since each could be cut at a different place. A cut would show as an extra token or a
    // shortened value.
    EXPECT_EQ(Scan("a" + std::string(1024 * 1024, ' ') + "b").tokens, "IDENTIFIER:a IDENTIFIER:b");
    const std::string text(1024 * 1024, 's');
    EXPECT_EQ(Scan("x = '" + text + "'; y += /" + text + "/g;").tokens,
              "IDENTIFIER:x '=':= STRING:" + text + " ';':; IDENTIFIER:y ASSIGN_OP:+= REGEX:" + text +
                  "g ';':;");
}

TEST(JScriptScanner, BlockCommentIsPassedOnceWithItsLines)
{
    const ScanResult result = Scan("a /* one\ntwo\r\nthree */ b\nc");
    // The two line ends inside the comment are part of its text and cause no Text calls. The
    // single "text LF" comes from the line end after b.
    EXPECT_EQ(result.calls, (std::vector<std::string>{"comment 1-3 /* one\ntwo\r\nthree */", "text LF"}));
    EXPECT_EQ(result.tokens, "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c");
    EXPECT_EQ(result.lines, (std::vector<int>{1, 3, 4}));
}

TEST(JScriptScanner, UnclosedBlockCommentIsNotPassedOn)
{
    const ScanResult result = Scan("a /* open");
    // A line comment at the end of the input is passed on, but a block comment needs its closing
    // mark.
    EXPECT_TRUE(result.calls.empty());
    EXPECT_EQ(result.tokens, "IDENTIFIER:a");
    // An end tag inside a comment drops it and returns to code.
    EXPECT_EQ(Scan("/* x </script> y").tokens, "IDENTIFIER:y");
}

TEST(JScriptScanner, LineEndsMoveLinesInsideLiteralsToo)
{
    const ScanResult result = Scan("a\rb\n\nc 'x\\\r\ny' d\r\ne");
    EXPECT_EQ(result.tokens,
              "IDENTIFIER:a IDENTIFIER:b IDENTIFIER:c STRING:x\\\r\ny IDENTIFIER:d IDENTIFIER:e");
    EXPECT_EQ(result.lines, (std::vector<int>{1, 2, 4, 4, 5, 6}));
}

TEST(JScriptScanner, KeepsLineAndColumnItWasGiven)
{
    RecordingDriver driver;
    std::istringstream input("a\n  b");
    CJScriptScanner scanner(input, &driver);
    // The start position is given before the first token is read, and that token reports exactly
    // 12 and 7.
    scanner.SetLocation(12, 7);
    scanner.StartInCode();
    const char* value = nullptr;
    yy::location location;
    ASSERT_EQ(scanner.yylex(&value, &location), token::IDENTIFIER);
    EXPECT_EQ(location.begin.line, 12);
    EXPECT_EQ(location.begin.column, 7);
    ASSERT_EQ(scanner.yylex(&value, &location), token::IDENTIFIER);
    EXPECT_EQ(location.begin.line, 13);
    // The line has moved on, but the column is still the given 7, although b is the third
    // character of its line. Columns are not counted from the text.
    EXPECT_EQ(location.end.column, 7);
}

TEST(JScriptScanner, TokenTextsLiveAsLongAsTheScanner)
{
    RecordingDriver driver;
    std::string script;
    for (int i = 0; i < 5000; ++i)
        script += "name" + std::to_string(i) + " ";
    std::istringstream input(script);
    CJScriptScanner scanner(input, &driver);
    scanner.StartInCode();
    // The pointers are stored without copying the texts and are read only after the last token, so
    // a scanner that reused or moved its text storage would fail here.
    std::vector<const char*> values;
    const char* value = nullptr;
    yy::location location;
    while (scanner.yylex(&value, &location) != 0)
        values.push_back(value);
    ASSERT_EQ(values.size(), 5000u);
    // Steps of 499 sample eleven names from 0 to 4990, early and late ones alike.
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(std::string(values[i]), "name" + std::to_string(i));
}

} // namespace
