/*
 * Feeds style sheet text to the reader and checks what comes out: rules in source order, selectors
 * and declarations, the maps that file rules by id, class or element, the imports, and the error
 * count. ReadSheet does the reading for the tests on well-formed and broken text, and StyleAt and
 * SelectorTexts pick out results. Nested rules appear both in the flat list of the sheet and under
 * their at-rule, so indexes into the list must count them. Broken input is expected to cost an
 * error entry and the broken part, not the rest of the sheet.
 */
#include "Css/CssStyleSheetReader.h"
#include "Css/CssRule.h"
#include "Css/CssStyleSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using Sheet = CCssEngine::CssStyleSheet;
using StyleRule = CCssEngine::CssStyleRule;
using AtRule = CCssEngine::CssAtRule;

Sheet ReadSheet(std::string_view text)
{
    Sheet sheet;
    CCssStyleSheetReader::Read(text, sheet);
    return sheet;
}

// Indexes count at-rules and nested rules too; one that falls on an at-rule throws std::bad_cast,
// which fails the test.
const StyleRule& StyleAt(const Sheet& sheet, size_t index)
{
    return dynamic_cast<const StyleRule&>(*sheet.rules.at(index));
}

std::vector<std::string> SelectorTexts(const StyleRule& rule)
{
    std::vector<std::string> texts;
    for (const auto& selector : rule.selectors)
        texts.push_back(CCssEngine::GetSelectorText(*selector));
    return texts;
}

TEST(CssStyleSheetReader, StyleRulesSelectorsAndDeclarations)
{
    // The text mixes letter case on purpose: !IMPORTANT is recognised and taken off the value,
    // Margin becomes margin, but the custom property --Gap and the selector text DIV keep their
    // case. The last declaration has no semicolon and still counts.
    const Sheet sheet =
        ReadSheet("ul li > a.nav:hover, #top + p ~ DIV::before { color: red !IMPORTANT; --Gap : 1px 2px ;"
                  " Margin:0 }");
    ASSERT_EQ(sheet.rules.size(), 1u);
    const StyleRule& rule = StyleAt(sheet, 0);
    EXPECT_EQ(SelectorTexts(rule),
              (std::vector<std::string>{"ul li > a.nav:hover", "#top + p ~ DIV::before"}));
    ASSERT_EQ(rule.declarations.size(), 3u);
    EXPECT_EQ(rule.declarations[0].name, "color");
    EXPECT_EQ(rule.declarations[0].value, "red");
    EXPECT_TRUE(rule.declarations[0].important);
    EXPECT_EQ(rule.declarations[1].name, "--Gap");
    EXPECT_EQ(rule.declarations[1].value, "1px 2px");
    EXPECT_EQ(rule.declarations[2].name, "margin");
    EXPECT_FALSE(rule.declarations[2].important);

    const auto& first = *rule.selectors[0];
    ASSERT_EQ(first.compounds.size(), 3u);
    // A combinator is stored on the compound to its left: ul has Descendant, li has Child, and the
    // last compound, a.nav:hover, has None.
    EXPECT_EQ(first.compounds[0].combinator, CCssEngine::CssCompoundSelector::Descendant);
    EXPECT_EQ(first.compounds[1].combinator, CCssEngine::CssCompoundSelector::Child);
    EXPECT_EQ(first.compounds[2].combinator, CCssEngine::CssCompoundSelector::None);
    // The parts of a.nav:hover are a, .nav and :hover, so index 2 is the pseudo-class.
    const auto& hover = *first.compounds[2].parts[2];
    EXPECT_EQ(hover.kind, CCssEngine::CssSimpleSelector::Kind::PseudoClass);
    EXPECT_EQ(hover.pseudoNumber, 18);
    EXPECT_EQ(hover.level, 2.0);
    EXPECT_EQ(sheet.sheetData->errorCount, 0);
}

TEST(CssStyleSheetReader, FilesRulesUnderIdClassElementOrOther)
{
    // A rule is filed under the last compound of each selector, so "#a.b p" goes under p and not
    // under a. Two selectors with the same key, as in "p .c, .c", file the rule once, while "h1,
    // #z" files the same rule under two keys.
    const Sheet sheet = ReadSheet("#a.b p {x:1}\n"   // id a
                                  "p .c, .c {x:1}\n" // class c once
                                  "DIV {x:1}\n"      // element div
                                  "[href], *:hover {x:1}\n"
                                  "h1, #z {x:1}");
    ASSERT_EQ(sheet.rules.size(), 5u);
    EXPECT_EQ(sheet.ids.count("a"), 0u) << "the subject is the last compound";
    EXPECT_EQ(sheet.elements.at("p").size(), 1u);
    EXPECT_EQ(sheet.classes.at("c").size(), 1u);
    // The source says DIV; element keys are in lower case.
    EXPECT_EQ(sheet.elements.at("div").size(), 1u);
    // Neither [href] nor *:hover has an id, class or element name to file under, and the rule they
    // share is entered once.
    EXPECT_EQ(sheet.otherRules.size(), 1u);
    EXPECT_EQ(sheet.elements.at("h1").front(), sheet.ids.at("z").front());
    EXPECT_EQ(sheet.ids.max_load_factor(), 1.0f);
}

TEST(CssStyleSheetReader, AtRules)
{
    const Sheet sheet =
        ReadSheet("@charset \"utf-8\";\n@import url(a.css);\n@import 'b.css' screen;\n"
                  "@media screen and (min-width: 10px) { p { x: 1 } @supports (display:grid) { q {y:2} } }\n"
                  "@font-face { font-family: X; src: url(x.woff) }\n"
                  "@keyframes spin { from { a: 1 } 50% { a: 2 } }\n"
                  "@page :first { margin: 1in; @top-left { content: 'x' } }\n"
                  "@property --x { syntax: '<length>'; inherits: false }\n"
                  "@unknown foo;\n@import 'late.css';");
    ASSERT_NE(sheet.sheetData, nullptr);
    EXPECT_EQ(sheet.sheetData->imports, (std::vector<std::string>{"a.css", "b.css"}));
    std::vector<int32_t> kinds;
    for (const auto& rule : sheet.rules)
        kinds.push_back(rule->kind);
    // An at-rule comes first, then what it contains, to any depth shown here: @media (4) is
    // followed by p (1), @supports (12) and q (1), and @keyframes (7) by its two frames (-2). The
    // final 3 is the late @import.
    EXPECT_EQ(kinds, (std::vector<int32_t>{2, 3, 3, 4, 1, 12, 1, 5, 7, -2, -2, 6, -1, 0, -1, 3}));

    const auto& media = dynamic_cast<const AtRule&>(*sheet.rules[3]);
    EXPECT_EQ(media.prelude, "screen and (min-width: 10px)");
    // Direct children are p and @supports; q belongs to @supports and is not counted here.
    EXPECT_EQ(media.childRules.size(), 2u);
    // The condition points to the nearest enclosing at-rule: @media for p, @supports for q. It is
    // compared by address, so it must refer to the very object in the rule list.
    EXPECT_EQ(StyleAt(sheet, 4).condition, &media);
    EXPECT_EQ(StyleAt(sheet, 6).condition, sheet.rules[5].get());
    const auto& fontFace = dynamic_cast<const AtRule&>(*sheet.rules[7]);
    EXPECT_EQ(fontFace.declarations.size(), 2u);
    const auto& page = dynamic_cast<const AtRule&>(*sheet.rules[11]);
    // The margin alone belongs to @page; the content declaration sits inside @top-left, which is
    // the single child.
    EXPECT_EQ(page.declarations.size(), 1u);
    EXPECT_EQ(page.childRules.size(), 1u);
    // The misplaced @import is kept as a rule, reported, and not followed.
    EXPECT_EQ(sheet.sheetData->errorCount, 1);
}

TEST(CssStyleSheetReader, ErrorRecoveryDropsOnlyTheBrokenPart)
{
    const Sheet sheet = ReadSheet("p { color: red; ; 12px; margin 0; padding: 1px }\n"
                                  "a..b { x: 1 }\n" // invalid selector: whole rule dropped
                                  "p > { x: 1 }\n"  // ends with a combinator
                                  "q { x: 1 }\n"
                                  "<!-- r { y: 2 } -->\n"
                                  "s { z: 3 "); // unclosed block at the end
    std::vector<std::string> names;
    for (const auto& rule : sheet.rules)
        names.push_back(SelectorTexts(dynamic_cast<const StyleRule&>(*rule)).at(0));
    // Names show which rules survive: the two with bad selectors are gone, q after them is intact,
    // and r is read although it stands between comment marks of HTML.
    EXPECT_EQ(names, (std::vector<std::string>{"p", "q", "r", "s"}));
    const StyleRule& p = StyleAt(sheet, 0);
    // Of color, 12px, margin 0 and padding, the two middle ones are malformed and dropped. Reading
    // picks up again after the next semicolon, so padding is kept.
    ASSERT_EQ(p.declarations.size(), 2u);
    EXPECT_EQ(p.declarations[1].name, "padding");
    // The end of the text closes the open block, and the trailing space is not part of the value.
    EXPECT_EQ(StyleAt(sheet, 3).declarations.at(0).value, "3");
    EXPECT_EQ(sheet.sheetData->errorCount, 5);
    // Message texts are capped at CCssParser::kMaxErrorTexts while the count is not tied to it;
    // five errors stay within the cap, so both numbers agree.
    EXPECT_EQ(sheet.sheetData->errors.size(), 5u);
}

TEST(CssStyleSheetReader, Encodings)
{
    struct Case
    {
        std::string bytes;
        std::string protocol;
        std::string environment;
        std::string expected;
    };
    // The rows fix the order of precedence: a byte order mark beats the protocol's encoding, which
    // beats @charset; an unknown @charset name falls back to the environment, and with nothing
    // given the answer is utf-8. A declared utf-16le gives utf-8, because a declaration that can
    // be read as single bytes cannot be in UTF-16.
    const Case cases[] = {
        {"p{}", "", "", "utf-8"},
        {"\xEF\xBB\xBFp{}", "iso-8859-1", "", "utf-8"},
        {"\xFF\xFEp\0{\0", "", "", "utf-16le"},
        {"@charset \"iso-8859-15\"; p{}", "", "", "iso-8859-15"},
        {"@charset \"utf-16le\"; p{}", "", "", "utf-8"},
        {"@charset \"no-such\"; p{}", "", "windows-1250", "windows-1250"},
        {"@charset 'latin1'; p{}", "", "", "utf-8"}, // only the double-quoted form counts
        {"@charset \"iso-8859-15\"; p{}", "koi8-r", "", "koi8-r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCssStyleSheetReader::DetermineEncoding(c.bytes, c.protocol, c.environment), c.expected)
            << c.bytes;

    // Latin-1 text is decoded before it is parsed.
    const Sheet sheet = ReadSheet("@charset \"iso-8859-1\";\n.caf\xE9 { x: 1 }");
    // The single byte E9 is é in Latin-1 and must become the two bytes C3 A9 of UTF-8 in the class
    // key.
    EXPECT_EQ(sheet.classes.count("caf\xC3\xA9"), 1u);
    EXPECT_EQ(sheet.sheetData->errorCount, 0);
    // @charset anywhere but at the very start is an error.
    EXPECT_EQ(ReadSheet(" @charset \"utf-8\";").sheetData->errorCount, 1);
}

// Hostile and malformed inputs: each must read without crash or hang, and the reader must go on.
TEST(CssStyleSheetReader, HostileInputsReadSafely)
{
    // Long runs of openers that are never closed. A reader that recursed once per opener without a
    // limit could run out of stack on these.
    const std::string deepParens(100000, '(');
    const std::string deepBlocks(100000, '{');
    std::string deepMedia;
    for (int i = 0; i < 5000; ++i)
        deepMedia += "@media all {";
    deepMedia += "p{x:1}";
    std::string deepNot = "p";
    for (int i = 0; i < 20000; ++i)
        deepNot += ":not(";
    // The entry with embedded zero bytes passes its length, 9, because a string built from the
    // bare literal would end at the first zero.
    const std::string inputs[] = {
        "",
        "/*",
        "p { content: 'unterminated",
        "p { background: url(unterminated",
        "p { background: url(a b c) } q {x:1}",
        "\\",
        "\\\n",
        "@",
        "@media",
        "@media {",
        "}}}}}",
        ")))]]]",
        "p{x:1}" + deepParens,
        deepBlocks,
        deepMedia,
        deepNot + "{x:1}",
        std::string(100000, '\\'),
        std::string(50000, '\'') + "p{}",
        std::string("p\0{\0x\0:\0}", 9),
        "\xFF\xFE\xFF\xFE\xC0\x80\xED\xA0\x80{}",
        "p{x:\\110000\\D800\\0}",
        "p:nth-child(2n+1 of .a){x:1} :is(){}",
        "#{} .{} [{} :{} ::{} *|{} |{}",
        "@import url(",
        "@keyframes x { @media a { } from { }",
        "@page { @top-left { @nested { @deeper { x: 1 } } } }",
    };
    for (const std::string& input : inputs)
    {
        Sheet sheet;
        // The macro catches fatal test failures raised inside the call; a crash or a hang would
        // show as the test program dying or not ending. The input is cut to 40 characters because
        // some are 100,000 long.
        ASSERT_NO_FATAL_FAILURE(CCssStyleSheetReader::Read(input, sheet)) << input.substr(0, 40);
        // Even an empty text must produce sheet data, unlike a file that cannot be read, which
        // leaves it null.
        ASSERT_NE(sheet.sheetData, nullptr);
        EXPECT_LE(sheet.sheetData->errors.size(), CCssParser::kMaxErrorTexts);
    }

    // Rules nested too deeply are dropped past the limit, the outer ones kept.
    const Sheet media = ReadSheet(deepMedia);
    // One rule is kept for each depth from 0 to kMaxNesting, hence the + 1. The p rule lies below
    // 5000 levels of @media and is among those dropped.
    EXPECT_EQ(media.rules.size(), static_cast<size_t>(CCssStyleSheetReader::kMaxNesting + 1));
    EXPECT_GT(media.sheetData->errorCount, 0);
}

TEST(CssStyleSheetReader, ReadFileReportsAMissingFile)
{
    Sheet sheet;
    EXPECT_FALSE(CCssStyleSheetReader::ReadFile("/nonexistent/quorv/style.css", sheet));
    // The sheet is left untouched on failure, so null data tells a file that was not read from one
    // that was empty.
    EXPECT_EQ(sheet.sheetData, nullptr);
}

// The style sheets of two large Debian documentation packages, when they are installed.
TEST(CssStyleSheetReader, ReadsDebianDocumentationStyleSheets)
{
    const char* paths[] = {
        "/usr/share/doc/postgresql-doc-15/html/stylesheet.css",
        "/usr/share/doc/python3.11/html/_static/basic.css",
        "/usr/share/doc/python3.11/html/_static/classic.css",
        "/usr/share/doc/python3.11/html/_static/pydoctheme.css",
        "/usr/share/doc/python3.11/html/_static/pygments.css",
    };
    // Counts the files found, so that one installed package is enough for a real run and the test
    // is skipped just when neither is there.
    int read = 0;
    for (const char* path : paths)
    {
        if (!std::filesystem::exists(path))
            continue;
        Sheet sheet;
        ASSERT_TRUE(CCssStyleSheetReader::ReadFile(path, sheet)) << path;
        EXPECT_GT(sheet.rules.size(), 0u) << path;
        // Published sheets must read without a single error. On failure the first message is
        // shown, if a text was kept.
        EXPECT_EQ(sheet.sheetData->errorCount, 0)
            << path << ": " << (sheet.sheetData->errors.empty() ? "" : sheet.sheetData->errors[0].message);
        ++read;
    }
    if (read == 0)
        GTEST_SKIP() << "postgresql-doc-15 and python3.11-doc are not installed";
}

} // namespace
