/*
 * Runs CSS text through the tokenizer and compares the whole token stream, the number of errors
 * and the token positions with expected values. Describe flattens a stream into one line of words,
 * so a table row can state input and result as plain strings. The parameterised test takes its
 * rows from that table, while a separate test covers line and column counting, which the flattened
 * form leaves out.
 */
#include "Css/CssTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A compact form of a token stream: one word per token, with its value where it has one.
std::string Describe(std::string_view text)
{
    // The tokenizer is local, so its error count is lost on return; the test that needs the count
    // runs a second one.
    CCssTokenizer tokenizer(text);
    std::string out;
    for (const CssToken& t : tokenizer.TokenizeAll())
    {
        // The blank goes before every word but the first, so the result has none at either end and
        // the empty input gives just "eof".
        if (!out.empty())
            out += ' ';
        // There is no default branch: a token type without a case would show up only as the blank
        // added above.
        switch (t.type)
        {
        case CssTokenType::Ident:
            out += "ident(" + t.value + ")";
            break;
        case CssTokenType::Function:
            out += "fn(" + t.value + ")";
            break;
        case CssTokenType::AtKeyword:
            out += "at(" + t.value + ")";
            break;
        case CssTokenType::Hash:
            // isIdentHash tells "#main", whose name could stand as an identifier, from "#1a",
            // which starts with a digit.
            out += std::string(t.isIdentHash ? "id" : "hash") + "(" + t.value + ")";
            break;
        case CssTokenType::String:
            out += "str(" + t.value + ")";
            break;
        // The bad forms print no value, so the table does not pin what the tokenizer stores in
        // them.
        case CssTokenType::BadString:
            out += "badstr";
            break;
        case CssTokenType::Url:
            out += "url(" + t.value + ")";
            break;
        case CssTokenType::BadUrl:
            out += "badurl";
            break;
        case CssTokenType::Delim:
            out += "delim(" + t.value + ")";
            break;
        case CssTokenType::Number:
            // std::to_string writes six decimals, so 12 appears as "num(12.000000,i)". The ",i" is
            // left off for "10e-1", which has an exponent although its value is 1.
            out += "num(" + std::to_string(t.number) + (t.isInteger ? ",i" : "") + ")";
            break;
        case CssTokenType::Percentage:
            out += "pct(" + std::to_string(t.number) + ")";
            break;
        case CssTokenType::Dimension:
            // The unit follows the number, so "10px" becomes "dim(10.000000,px)".
            out += "dim(" + std::to_string(t.number) + "," + t.value + ")";
            break;
        case CssTokenType::Whitespace:
            out += "ws";
            break;
        case CssTokenType::Cdo:
            out += "cdo";
            break;
        case CssTokenType::Cdc:
            out += "cdc";
            break;
        case CssTokenType::Colon:
            out += ":";
            break;
        case CssTokenType::Semicolon:
            out += ";";
            break;
        case CssTokenType::Comma:
            out += ",";
            break;
        case CssTokenType::OpenSquare:
            out += "[";
            break;
        case CssTokenType::CloseSquare:
            out += "]";
            break;
        case CssTokenType::OpenParen:
            out += "(";
            break;
        case CssTokenType::CloseParen:
            out += ")";
            break;
        case CssTokenType::OpenCurly:
            out += "{";
            break;
        case CssTokenType::CloseCurly:
            out += "}";
            break;
        case CssTokenType::Eof:
            out += "eof";
            break;
        }
    }
    return out;
}

// One row of the table: the input, its flattened token stream and the number of errors.
struct TokenCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    // A std::string rather than a char pointer, because one row has a NUL inside its text and
    // passes the length 3 to keep what follows it.
    std::string input;
    std::string expected;
    // Malformed input still yields tokens, so errors are counted apart from the stream: "url(abc"
    // gives a normal url token and one error.
    int errors;
};

class CssTokenizerCases : public testing::TestWithParam<TokenCase>
{
};

TEST_P(CssTokenizerCases, Tokens)
{
    const TokenCase& c = GetParam();
    // The stream is compared as one string, so a missing, extra or misplaced token fails the row.
    EXPECT_EQ(Describe(c.input), c.expected);
    CCssTokenizer tokenizer(c.input);
    // The result is dropped; the call is needed because errors are counted while tokens are read.
    tokenizer.TokenizeAll();
    EXPECT_EQ(tokenizer.ErrorCount(), c.errors);
}

// Some rows need tracing. In "\31 0" the escape is the character 1 and the blank only ends it, so
// the name is "10". In the string broken by a newline, the break gives badstr and one error, "cd"
// is read as an identifier, and the closing quote then opens a new string that runs to the end,
// the second error. The bytes EF BF BD are U+FFFD in UTF-8, which replaces NUL, invalid bytes, and
// escapes of zero, surrogates or values above 10FFFF. A huge exponent stops at 3.4e38 rather than
// reaching infinity.
INSTANTIATE_TEST_SUITE_P(
    All, CssTokenizerCases,
    testing::Values(TokenCase{"Empty", "", "eof", 0},
                    TokenCase{"Rule", "p{color:red}", "ident(p) { ident(color) : ident(red) } eof", 0},
                    TokenCase{"Comment", "a/* x */b", "ident(a) ident(b) eof", 0},
                    TokenCase{"UnterminatedComment", "a/* x", "ident(a) eof", 1},
                    TokenCase{"Strings", "'a\\'b' \"c\"", "str(a'b) ws str(c) eof", 0},
                    TokenCase{"UnterminatedString", "'abc", "str(abc) eof", 1},
                    TokenCase{"StringBrokenByNewline", "'ab\ncd'", "badstr ws ident(cd) str() eof", 2},
                    TokenCase{"EscapedNewlineInString", "'a\\\nb'", "str(ab) eof", 0},
                    TokenCase{"HexEscape", "\\31 0", "ident(10) eof", 0},
                    TokenCase{"EscapeOfZeroAndSurrogate", "\\0 \\d800 x",
                              "ident(\xEF\xBF\xBD\xEF\xBF\xBD"
                              "x) eof",
                              0},
                    TokenCase{"EscapePastMaximum", "\\110000 ", "ident(\xEF\xBF\xBD) eof", 0},
                    TokenCase{"BackslashAtEnd", "a\\", "ident(a) delim(\\) eof", 1},
                    TokenCase{"BackslashBeforeNewline", "\\\nx", "delim(\\) ws ident(x) eof", 1},
                    TokenCase{"Hashes", "#main #1a", "id(main) ws hash(1a) eof", 0},
                    TokenCase{"Numbers", "12 -3.5 +.5e1 10e-1",
                              "num(12.000000,i) ws num(-3.500000) ws num(5.000000) ws num(1.000000) eof", 0},
                    TokenCase{"Dimensions", "10px 50% 2em",
                              "dim(10.000000,px) ws pct(50.000000) ws dim(2.000000,em) eof", 0},
                    TokenCase{"Url", "url( a.png )", "url(a.png) eof", 0},
                    TokenCase{"QuotedUrlIsFunction", "url('a.png')", "fn(url) str(a.png) ) eof", 0},
                    TokenCase{"BadUrl", "url(a b) x", "badurl ws ident(x) eof", 1},
                    TokenCase{"UnterminatedUrl", "url(abc", "url(abc) eof", 1},
                    TokenCase{"Cdo", "<!-- -->", "cdo ws cdc eof", 0},
                    TokenCase{"AtKeywordAndFunction", "@media calc(1)",
                              "at(media) ws fn(calc) num(1.000000,i) ) eof", 0},
                    TokenCase{"CustomProperty", "--x:1", "ident(--x) : num(1.000000,i) eof", 0},
                    TokenCase{"NulBecomesReplacement", std::string("a\0b", 3),
                              "ident(a\xEF\xBF\xBD"
                              "b) eof",
                              0},
                    TokenCase{"InvalidUtf8",
                              "a\xFF"
                              "b",
                              "ident(a\xEF\xBF\xBD"
                              "b) eof",
                              0},
                    TokenCase{"HugeNumber", "1e999999", "num(" + std::to_string(3.4e38) + ") eof", 0},
                    TokenCase{"TinyNumber", "1e-999999", "num(0.000000) eof", 0}),
    [](const testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(CssTokenizer, PositionsCountLinesAndColumnsAfterNormalisingBreaks)
{
    // The text holds the three kinds of break that need normalising: CR LF, a lone CR and a form
    // feed.
    CCssTokenizer tokenizer("a\r\n  b\rc\fd");
    const std::vector<CssToken> tokens = tokenizer.TokenizeAll();
    std::vector<std::pair<uint32_t, uint32_t>> positions;
    for (const CssToken& t : tokens)
        if (t.type == CssTokenType::Ident)
            positions.emplace_back(t.line, t.column);
    EXPECT_EQ(positions, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 3}, {3, 1}, {4, 1}}));
    // The kept text has a single newline for each break, so it is one character shorter than the
    // input.
    EXPECT_EQ(tokenizer.Text(), "a\n  b\nc\nd");
}

} // namespace
