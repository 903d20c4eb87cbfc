/*
 * Parses scripts into XML trees and compares them, in a compact text form, with the expected ones.
 * ScriptTree does this for the tables and also checks that the script closed exactly the elements
 * it opened. Tests that expect errors derive from ScriptLogTest, which starts the log before the
 * parse, and read its entries afterwards. The remaining tests cover line numbers, a stream that
 * breaks, a cancelled host, a missing document, very deep nesting and the quotes of link
 * addresses.
 */
#include "Foundation/LogTestSupport.h"
#include "FrontEnds/JScriptCompiler.h"
#include "FrontEnds/ScriptTreeDocument.h"
#include "FrontEnds/ScriptXPath.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <streambuf>
#include <string>
#include <vector>

namespace
{

// The log on at the crawl level in a private home, its entries read back.
class ScriptLogTest : public LogFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so that the log is started inside the private home and not before
        // it is in place.
        LogFixture::SetUp();
        g_theLog.Start(kLogCrawl);
    }
    // The entries after the log's own first line.
    std::vector<std::string> Lines() const
    {
        // Works on a copy of the entries. The check for an empty list is needed because erasing
        // the begin of an empty vector is undefined.
        std::vector<std::string> entries = Entries();
        if (!entries.empty())
            entries.erase(entries.begin());
        return entries;
    }
};

// The compact tree of a script's qvx-script element, without the element.
std::string ScriptTree(const std::string& text)
{
    ScriptTreeDocument document(false);
    xmlNodePtr script = document.RunScript(text);
    // The tree is turned into text here because the script node lives in the local document and
    // must not be used after the return.
    std::string tree = CompactTree(script);
    // The two checks catch opposite mistakes: an element left open keeps Current below the root,
    // while a surplus close would still end at the root and shows only in the OverClosed count.
    EXPECT_EQ(document.Current(), document.Root()) << "the script left elements open";
    EXPECT_EQ(document.OverClosed(), 0) << "the script closed elements it did not open";
    return tree;
}

// In a tree, children stand in parentheses, attributes in square brackets, an element's text after
// a colon and plain text nodes in quotes. So "a;\nb;" gives two statements with "\n" between them.
struct TreeCase
{
    const char* script;
    const char* tree;
};

class JavaScriptTrees : public testing::TestWithParam<TreeCase>
{
};

TEST_P(JavaScriptTrees, WritesTree)
{
    EXPECT_EQ(ScriptTree(GetParam().script), GetParam().tree) << GetParam().script;
}

// Operators and operands lie flat in one expr in source order, so precedence cannot be read from
// the tree. Several parts leave no trace: the minus in -b, typeof, void, new, the property names
// of an object literal and the word return. An if, while or switch statement carries a keyword
// attribute, but for and do loops do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, JavaScriptTrees,
    testing::Values(
        TreeCase{"// only a comment", "script(comment:// only a comment)"}, TreeCase{"", "script"},
        TreeCase{"window.location = 'page.htm';",
                 "script(statement(expr(id:window \".\" id:location op-assign:= lit-string:page.htm)))"},
        TreeCase{"function f(a, b) {}", "script(function[name=f](id:f id:a param:a id:b param:b block))"},
        TreeCase{"function g() { return 1; }",
                 "script(function[name=g](id:g block(statement(expr(lit-int:1)))))"},
        TreeCase{"var h = function () { x(); };",
                 "script(statement(var:var id:h function(block(statement(expr(id:x \"()\"))))))"},
        TreeCase{"if (a) b();", "script(statement[keyword=if](expr(id:a) statement(expr(id:b \"()\"))))"},
        TreeCase{"while (a) ;", "script(statement[keyword=while](expr(id:a) statement))"},
        TreeCase{"switch (a) { case 1: b; default: c; }",
                 "script(statement[keyword=switch](expr(id:a) statement(block(statement(lit-int:1 "
                 "statement(expr(id:b))) statement(statement(expr(id:c)))))))"},
        TreeCase{"for (i = 0; i < 3; i++) ;",
                 "script(statement(expr(id:i op-assign:= lit-int:0) expr(id:i op-lt:< lit-int:3) "
                 "expr(id:i op-inc:++) statement))"},
        TreeCase{"do a(); while (b)", "script(statement(statement(expr(id:a \"()\")) expr(id:b)))"},
        TreeCase{"return;", "script(statement)"},
        // The else belongs to the inner if.
        TreeCase{"if (a) if (b) c; else d;",
                 "script(statement[keyword=if](expr(id:a) statement[keyword=if](expr(id:b) "
                 "statement(expr(id:c)) statement(expr(id:d)))))"},
        TreeCase{"a = b ? c : d;",
                 "script(statement(expr(id:a op-assign:= id:b op-conditional:? id:c id:d)))"},
        TreeCase{"f(1, 2);", "script(statement(expr(id:f \"(\" lit-int:1 lit-int:2 \")\")))"},
        TreeCase{"a.b[0].c(d);",
                 "script(statement(expr(id:a \".\" id:b \"[\" expr(lit-int:0) \"].\" id:c \"(\" id:d "
                 "\")\")))"},
        TreeCase{"x = [1, 'two', /*c*/ null];",
                 "script(statement(expr(id:x op-assign:= \"[\" lit-int:1 lit-string:two comment:/*c*/ "
                 "lit-null:null \"]\")))"},
        TreeCase{"o = {a: 1, b: true};", "script(statement(expr(id:o op-assign:= lit-int:1 lit-bool:true)))"},
        TreeCase{"a += 1.5 * -b % c ** 2;",
                 "script(statement(expr(id:a op-assign:+= lit-float:1.5 op-mul:* id:b op-mod:% id:c "
                 "op-exponent:** lit-int:2)))"},
        TreeCase{"a == b && c !== d || e >= f;",
                 "script(statement(expr(id:a op-eq:== id:b op-and:&& id:c op-netype:!== id:d op-or:|| "
                 "id:e op-gte:>= id:f)))"},
        TreeCase{"r |= /x+/g;", "script(statement(expr(id:r op-assign:|= lit-regex:x+g)))"},
        TreeCase{"x = typeof a instanceof b, y = void 0;",
                 "script(statement(expr(id:x op-assign:= id:a op-instanceof:instanceof id:b) "
                 "expr(id:y op-assign:= lit-int:0)))"},
        TreeCase{"let s = new Foo.Bar(1);",
                 "script(statement(let:let id:s id:Foo id:Bar \"(\" lit-int:1 \")\"))"},
        TreeCase{"const k = 1, m;", "script(statement(const:const id:k lit-int:1 id:m))"},
        TreeCase{"try { a(); } catch (e) { } finally { }",
                 "script(statement(block(statement(expr(id:a \"()\"))) block block))"},
        TreeCase{"var f = () => { go(); };",
                 "script(statement(var:var id:f block(statement(expr(id:go \"()\")))))"},
        // A negated identifier parses as the identifier alone.
        TreeCase{"!a;", "script(statement(expr(id:a)))"},
        TreeCase{"for (var k in o) ;", "script(statement(var:var id:k expr(id:o) statement))"},
        TreeCase{"a;\nb;", "script(statement(expr(id:a)) \"\\n\" statement(expr(id:b)))"}));

// Syntax errors are logged twice, and recovery goes on with the next
// statement; every element stays closed.
struct ErrorCase
{
    const char* script;
    const char* tree;
    // Counts syntax errors, not log entries; each error writes two entries.
    int errors;
};

class JavaScriptSyntaxErrors : public ScriptLogTest, public testing::WithParamInterface<ErrorCase>
{
};

TEST_P(JavaScriptSyntaxErrors, RecoverAndLog)
{
    EXPECT_EQ(ScriptTree(GetParam().script), GetParam().tree) << GetParam().script;
    const std::vector<std::string> lines = Lines();
    // This must stop the test on a mismatch, because the loop below reads entries in pairs and
    // would run past the end of an odd list.
    ASSERT_EQ(static_cast<int>(lines.size()), 2 * GetParam().errors) << GetParam().script;
    for (size_t i = 0; i < lines.size(); i += 2)
    {
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // that the entry begins with this prefix. The parser's entry comes first and the
        // compiler's second.
        EXPECT_EQ(lines[i].rfind("CJScriptParser line ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(": syntax error\n"), std::string::npos) << lines[i];
        EXPECT_EQ(lines[i + 1].rfind("CJScriptCompiler::Error  line ", 0), 0u) << lines[i + 1];
    }
}

// The tree keeps what was built before the error. In the first row the error comes at b, after the
// line end was already passed on, so "\n" lands inside the first expr, and b = 2 is then parsed in
// full. The unclosed bracket in the last row is dropped the same way, and c and d follow as
// statements of their own.
INSTANTIATE_TEST_SUITE_P(
    Cases, JavaScriptSyntaxErrors,
    testing::Values(
        // A missing ";" costs only that statement.
        ErrorCase{
            "a = 1\nb = 2;",
            "script(statement(expr(id:a op-assign:= lit-int:1 \"\\n\")) statement(expr(id:b op-assign:= "
            "lit-int:2)))",
            1},
        ErrorCase{"a = 1", "script(statement(expr(id:a op-assign:= lit-int:1)))", 1},
        // An arrow function with parameters is a syntax error.
        ErrorCase{"f = (a) => a; g();",
                  "script(statement(expr(id:f op-assign:= expr(id:a) op-assign:=)) statement(expr(id:a)) "
                  "statement(expr(id:g \"()\")))",
                  1},
        // throw takes an identifier only: "new" starts the next statement.
        ErrorCase{
            "throw new Error('x'); a;",
            "script(statement statement(expr(id:Error \"(\" lit-string:x \")\")) statement(expr(id:a)))", 1},
        // A for-in loop needs a declaration keyword before its variable.
        ErrorCase{
            "for (k in o) x(); y;",
            "script(statement(expr(id:k op-in:in id:o)) statement(expr(id:x \"()\")) statement(expr(id:y)))",
            1},
        // After an error the next statements are siblings, not children.
        ErrorCase{"a = (b; c; d;",
                  "script(statement(expr(id:a op-assign:= expr(id:b))) statement(expr(id:c)) "
                  "statement(expr(id:d)))",
                  1}));

TEST(JavaScriptTree, ThrowOfAnIdentifierLeavesItsSemicolonAsAStatement)
{
    // The throw rule ends at its identifier, so the semicolon is left over and parses as an empty
    // statement.
    EXPECT_EQ(ScriptTree("throw e;"), "script(statement(id:e) statement)");
}

TEST(JavaScriptTree, StatementCarriesTheLineOfItsSemicolon)
{
    ScriptTreeDocument document(false);
    xmlNodePtr script = document.RunScript("a\n\n;", 10, 4);
    xmlNodePtr statement = ScriptXPath::SelectSingleNode(script, "qvx-statement");
    ASSERT_NE(statement, nullptr);
    utfstring line, column;
    ASSERT_TRUE(ScriptXPath::GetAttribute(statement, "qvx-line", line));
    ASSERT_TRUE(ScriptXPath::GetAttribute(statement, "qvx-col", column));
    EXPECT_EQ(line, "12");
    EXPECT_EQ(column, "4");
    xmlNodePtr id = ScriptXPath::SelectSingleNode(script, ".//qvx-id");
    ASSERT_TRUE(ScriptXPath::GetAttribute(id, "qvx-line", line));
    EXPECT_EQ(line, "10");
}

TEST(JavaScriptTree, IfStatementsOnlyGetTheirKeyword)
{
    ScriptTreeDocument document(false);
    // The while here closes a do loop, so it must not count as a while statement with a keyword of
    // its own. The upper-case IF shows that the attribute keeps the script's spelling.
    xmlNodePtr script = document.RunScript("IF (a) b; for (;;) c; do d; while (e); return f;");
    const std::vector<xmlNodePtr> keyed = ScriptXPath::SelectNodes(script, ".//qvx-statement[@keyword]");
    ASSERT_EQ(keyed.size(), 1u);
    utfstring keyword;
    ScriptXPath::GetAttribute(keyed[0], "keyword", keyword);
    EXPECT_EQ(keyword, "IF");
}

// An input stream that gives its text once and then breaks.
class BreakingBuffer : public std::streambuf
{
public:
    explicit BreakingBuffer(std::string text) : m_text(std::move(text)) {}

protected:
    int_type underflow() override
    {
        // The exception does not reach the scanner directly: std::istream catches it while reading
        // and sets its bad bit, which the flex scanner then reports as a failed input.
        if (m_given)
            throw std::runtime_error("device gone");
        m_given = true;
        // The whole text is offered as one buffer that points into m_text, so the object must
        // outlive the stream. The text must not be empty, since its first character is returned.
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
        return traits_type::to_int_type(m_text[0]);
    }

private:
    std::string m_text;
    bool m_given = false;
};

using JavaScriptScannerFailure = ScriptLogTest;

TEST_F(JavaScriptScannerFailure, KeepsTheTreeAndSkipsTheAnalysis)
{
    ScriptTreeDocument document;
    // With the mark set, the analysis would run if the parse reached its end. Without it, the
    // empty results checked below would prove nothing.
    document.state.runMark = true;
    // More than one read of the scanner: the second read breaks the stream.
    std::string text = "window.onload = function () { window.open('x'); };\n";
    while (text.size() < 20000)
        text += "a = 1;\n";
    BreakingBuffer buffer(text);
    std::istream input(&buffer);
    // The script element is opened by hand because this test feeds its own stream and cannot use
    // RunScript.
    document.StartElement(L"script", 1, 1);
    CJavaScript javaScript(nullptr, input, &document);
    javaScript.Parse(1);
    // The broken parse can leave elements open, so they are closed here before the tree is
    // searched.
    while (document.OpenCount() > 0)
        document.EndCurrentElement();

    xmlNodePtr script = ScriptXPath::SelectSingleNode(document.Root(), "qvx-script");
    // The text holds about 2850 short statements, so more than 100 in the tree shows that the part
    // read before the break was kept.
    EXPECT_GT(ScriptXPath::SelectNodes(script, "qvx-statement").size(), 100u);
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // Only the last entry is compared, which leaves room for others before it.
    EXPECT_EQ(lines.back(), "CJScriptParserDriver::Parse caught error input in flex scanner failed\n");
    // EndScript did not run: nothing was learnt, nothing written.
    EXPECT_TRUE(document.state.functionActions.empty());
    EXPECT_EQ(ScriptXPath::SelectSingleNode(document.Root(), "//@qvx-act-load"), nullptr);
}

TEST(JavaScriptTree, CancelledScanEndsTheInput)
{
    for (const int32_t state : {kHostCancelRequested, kHostTerminating})
    {
        // The old state is put back before the comparison, so the cancelled state does not leak
        // into later tests in this process.
        const int32_t before = CrawlerHostState.exchange(state);
        const std::string tree = ScriptTree("a; b; c;");
        CrawlerHostState.store(before);
        // Not even the first statement is parsed, although the input holds three.
        EXPECT_EQ(tree, "script");
    }
}

TEST(JavaScriptTree, NullValidatorStillParses)
{
    std::istringstream input("function f() { if (a) { b(); } }");
    CJavaScript javaScript(nullptr, input, nullptr);
    EXPECT_NO_THROW(javaScript.Parse(1));
}

TEST(JavaScriptTree, DeepNestingStaysWithinTheOpenElementLimit)
{
    // Each level would add a function, a block, a statement and an expr, so 3000 levels ask for
    // about 12000 nested elements.
    ScriptTreeDocument document(false);
    std::string text = "x = ";
    for (int i = 0; i < 3000; ++i)
        text += "function () { return ";
    text += "1";
    for (int i = 0; i < 3000; ++i)
        text += "; }";
    text += ";";
    document.RunScript(text);
    // Elements that are not created at the limit must not be closed either, or Current would not
    // return to the root.
    EXPECT_EQ(document.Current(), document.Root());
    // Selects elements with 501 or more element ancestors and expects none.
    EXPECT_EQ(ScriptXPath::SelectNodes(document.Root(), "//*[count(ancestor::*) >= 501]").size(), 0u);
}

TEST(JavaScriptTree, ScriptLinkAddressDropsItsQuotes)
{
    // A leading quote is dropped and the text ends at its partner, so the "+ x" is lost. A missing
    // partner costs only the opening quote, and a text without quotes or a quote on its own comes
    // back unchanged.
    EXPECT_EQ(CJScriptCompiler::ScriptLinkAddress("'a.htm' + x"), "a.htm");
    EXPECT_EQ(CJScriptCompiler::ScriptLinkAddress("\"b.htm"), "b.htm");
    EXPECT_EQ(CJScriptCompiler::ScriptLinkAddress("c.htm"), "c.htm");
    EXPECT_EQ(CJScriptCompiler::ScriptLinkAddress("'"), "'");
}

} // namespace
