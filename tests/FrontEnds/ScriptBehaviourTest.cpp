/*
 * Checks which actions are found in scripts and handlers and which qvx-act- attribute they are
 * written to. AnalyseHandlerAttribute works on the text of one handler attribute, while RunScript,
 * with the run mark set first, learns the actions of named functions and writes the handlers that
 * the script itself assigns. The two meet in state.functionActions, where a handler that calls a
 * function by name finds its actions. The last test covers the quoting that lets ids from scripts
 * be looked up by XPath.
 */
#include "FrontEnds/ScriptBehaviour.h"
#include "FrontEnds/ScriptTreeDocument.h"
#include "FrontEnds/ScriptXPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

std::optional<std::string> Attribute(xmlNodePtr element, const std::string& name)
{
    // A missing attribute gives nullopt and an empty one gives "". The tests need the difference,
    // because a handler without a known action still gets an empty attribute.
    utfstring value;
    if (!ScriptXPath::GetAttribute(element, name.c_str(), value))
        return std::nullopt;
    return value;
}

struct HandlerCase
{
    const wchar_t* attribute;
    const wchar_t* value;
    const char* written; // attribute written, or null for none
    const char* actions;
};

class HandlerAttributes : public testing::TestWithParam<HandlerCase>
{
};

TEST_P(HandlerAttributes, WriteTheirActions)
{
    const HandlerCase& c = GetParam();
    ScriptTreeDocument document;
    xmlNodePtr element = document.AddElement("a", "link");
    AnalyseHandlerAttribute(&document.state, element, c.attribute, c.value);
    // Counts every qvx-act- attribute on the element, so a second one written under another name
    // fails the test too.
    int written = 0;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        written += std::string(reinterpret_cast<const char*>(attribute->name)).rfind("qvx-act-", 0) == 0;
    if (!c.written)
    {
        EXPECT_EQ(written, 0);
        return;
    }
    EXPECT_EQ(written, 1);
    EXPECT_EQ(Attribute(element, c.written), std::optional<std::string>(c.actions));
}

// The row with only void(0) writes nothing, yet void(0) before another action adds "undefined".
// alert(1) is no known action and leaves an empty attribute. Event names must match in lower case,
// so onClick is ignored, as is onscroll. Actions do not follow the order of the text: f.submit()
// before x.focus() gives element.focus first. They can also repeat, as location.replace gives
// window.navigate twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerAttributes,
    testing::Values(
        HandlerCase{L"onclick", L"window . open ( 'a.htm' )", "qvx-act-click", "window.open"},
        HandlerCase{L"onclick", L"void(0)", nullptr, nullptr},
        HandlerCase{L"onclick", L"void(0); window.open('a.htm')", "qvx-act-click", "undefined window.open"},
        HandlerCase{L"onload", L"window.location.href = 'b.htm'", "qvx-act-load", "window.navigate"},
        HandlerCase{L"onload", L"window.location.replace('b.htm')", "qvx-act-load",
                    "window.navigate window.navigate"},
        HandlerCase{L"onmouseover", L"", nullptr, nullptr},
        HandlerCase{L"onmouseover", L" \t\r\n", nullptr, nullptr},
        HandlerCase{L"onscroll", L"window.open('a')", nullptr, nullptr},
        HandlerCase{L"onClick", L"window.open('a')", nullptr, nullptr},
        HandlerCase{L"", L"window.open('a')", nullptr, nullptr},
        HandlerCase{L"onclick", L"alert(1)", "qvx-act-click", ""},
        HandlerCase{L"ondomcontentloaded", L"f.submit(); x.focus()", "qvx-act-DOMContentLoaded",
                    "element.focus form.submit"},
        HandlerCase{L"onmouseout", L"img.src='b.png'; setTimeout(g, 5)", "qvx-act-mouseout",
                    "image.change window.setTimeout"},
        HandlerCase{L"onkeyup", L"screen.orientation.lock('x'); d.showModal()", "qvx-act-keyup",
                    "screen.orientation.lock dialog.showmodal"},
        HandlerCase{L"onblur", L"s.style.visibility='hidden';window.close()", "qvx-act-blur",
                    "element.visibility window.close"}));

TEST(HandlerAttribute, UsesTheActionsOfNamedFunctions)
{
    ScriptTreeDocument document;
    // Filled in directly, so this test does not depend on a script having been analysed.
    document.state.functionActions["go"] = "window.open window.setTimeout";
    document.state.functionActions["stay"] = "element.focus";
    xmlNodePtr element = document.AddElement("button", "b");
    // The call to go is found despite the blank before its bracket. The function stay is not
    // called, so its element.focus must not appear.
    AnalyseHandlerAttribute(&document.state, element, L"onclick", L"x.blur(); go ('a')");
    EXPECT_EQ(Attribute(element, "qvx-act-click"), "element.blur window.open window.setTimeout");
    // Without a state there are no known functions, so go adds nothing. The new empty result
    // replaces the value written by the call before.
    AnalyseHandlerAttribute(nullptr, element, L"onclick", L"go('a')");
    EXPECT_EQ(Attribute(element, "qvx-act-click"), "");
}

TEST(ScriptAnalysis, CollectsFunctionActions)
{
    ScriptTreeDocument document;
    // Has to be set before RunScript, as the analysis belongs to that run.
    document.state.runMark = true;
    document.RunScript("function go(u) { window.open(u, 'w'); setTimeout(later, 10); }\n"
                       "function later() { document.forms[0].submit(); }\n"
                       "var shut = () => { window.close(); };\n");
    // The function later is only passed to setTimeout and not called, so its form.submit is not
    // added to go. An arrow function held in a variable is learnt under the variable's name.
    EXPECT_EQ(document.state.functionActions,
              (std::map<utfstring, utfstring>{{"go", "window.setTimeout window.open"},
                                              {"later", "form.submit"},
                                              {"shut", "window.close"}}));

    // A handler written after the script uses them.
    xmlNodePtr element = document.AddElement("a", "x");
    AnalyseHandlerAttribute(&document.state, element, L"onclick", L"go('p.htm')");
    EXPECT_EQ(Attribute(element, "qvx-act-click"), "window.setTimeout window.open");
}

TEST(ScriptAnalysis, DoesNotRunWithoutTheRunMark)
{
    // The run mark keeps its initial value here, so the script is parsed but neither the function
    // nor the onload handler is recorded.
    ScriptTreeDocument document;
    document.RunScript("function go() { window.open('x'); } window.onload = go;");
    EXPECT_TRUE(document.state.functionActions.empty());
    EXPECT_EQ(Attribute(ScriptXPath::SelectSingleNode(document.Root(), "qvx-window"), "qvx-act-load"),
              std::nullopt);
}

struct ScriptCase
{
    const char* script;
    const char* target;  // XPath of the element that gets the attribute
    const char* written; // the attribute, or null for none anywhere
    const char* actions;
};

class ScriptHandlers : public testing::TestWithParam<ScriptCase>
{
};

TEST_P(ScriptHandlers, WriteTheirActions)
{
    const ScriptCase& c = GetParam();
    ScriptTreeDocument document;
    // The elements must exist before the script runs, because its handlers are attached to
    // elements found by id. Two of the ids contain quotes to test the look-up.
    document.AddElement("button", "b");
    document.AddElement("div", "it's");
    document.AddElement("p", "say \"hi\" it's");
    document.state.runMark = true;
    document.RunScript(c.script);
    // Searches the whole document and not just the target, so an attribute written to a wrong or
    // additional element is caught as well.
    const std::vector<xmlNodePtr> written =
        ScriptXPath::SelectNodes(document.Root(), "//*[@*[starts-with(name(), 'qvx-act-')]]");
    if (!c.written)
    {
        EXPECT_TRUE(written.empty()) << c.script;
        return;
    }
    ASSERT_EQ(written.size(), 1u) << c.script;
    // Compares node pointers, so it must be the very element and not one that looks the same.
    EXPECT_EQ(written[0], ScriptXPath::SelectSingleNode(document.Root(), c.target)) << c.script;
    EXPECT_EQ(Attribute(written[0], c.written), std::optional<std::string>(c.actions)) << c.script;
}

// A handler that names an unknown function still writes an empty attribute, while an id without an
// element writes nothing. In the row with escaped quotes no element is found even though one has
// that id when the escapes are resolved. The last row's id would match every element if it were
// pasted into the expression unquoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptHandlers,
    testing::Values(
        ScriptCase{"window.onload = function () { setTimeout(tick, 100); };", "/doc/qvx-window",
                   "qvx-act-load", "window.setTimeout"},
        ScriptCase{"function go() { window.open('a.htm'); }\nwindow.onload = go;", "/doc/qvx-window",
                   "qvx-act-load", "window.open"},
        ScriptCase{"window.addEventListener('load', function () { location.reload(); });", "/doc/qvx-window",
                   "qvx-act-load", "window.reload"},
        ScriptCase{"function go() { window.open('a.htm'); }\ndocument.getElementById('b').onclick = go;",
                   "//button", "qvx-act-click", "window.open"},
        ScriptCase{
            "document.getElementById(\"b\").addEventListener('mouseover', function () { this.blur(); });",
            "//button", "qvx-act-mouseover", "element.blur"},
        ScriptCase{"document.getElementById('b').onclick = unknown;", "//button", "qvx-act-click", ""},
        ScriptCase{"document.getElementById('missing').onclick = function () { window.close(); };", "",
                   nullptr, nullptr},
        ScriptCase{"window.onscroll = function () { window.close(); };", "", nullptr, nullptr},
        // Ids from scripts never break or widen the look-up expression.
        ScriptCase{"document.getElementById(\"it's\").onclick = function () { window.close(); };", "//div",
                   "qvx-act-click", "window.close"},
        ScriptCase{
            "document.getElementById('say \\\"hi\\\" it\\'s').onclick = function () { window.close(); };", "",
            nullptr, nullptr},
        ScriptCase{"document.getElementById(\"x' or '1'='1\").onclick = function () { window.close(); };", "",
                   nullptr, nullptr}));

TEST(ScriptAnalysis, WindowHandlerNeedsTheWindowElement)
{
    // This document is created without the window element, so the onload handler has no place to
    // be written and is dropped.
    ScriptTreeDocument document(false);
    document.state.runMark = true;
    document.RunScript("window.onload = function () { window.close(); };");
    EXPECT_TRUE(ScriptXPath::SelectNodes(document.Root(), "//@*[starts-with(name(), 'qvx-act-')]").empty());
}

TEST(ScriptXPathLiteral, QuotesEveryText)
{
    // XPath 1.0 literals have no escapes. Single quotes are the default, and double quotes are
    // used when the text contains a single one. A text with both kinds is split at its single
    // quotes and joined by concat: a'b"c becomes 'a', "'" and 'b"c'.
    EXPECT_EQ(ScriptXPath::Literal("abc"), "'abc'");
    EXPECT_EQ(ScriptXPath::Literal("it's"), "\"it's\"");
    EXPECT_EQ(ScriptXPath::Literal("a'b\"c"), "concat('a', \"'\", 'b\"c', '')");
    EXPECT_EQ(ScriptXPath::Literal("'\""), "concat(\"'\", '\"', '')");

    // Each literal selects exactly the element whose id is that text.
    ScriptTreeDocument document;
    // All the elements are added before the first look-up, so a literal that matched too much
    // could return an earlier element, and the comparison of ids would show it.
    for (const char* id : {"plain", "it's", "a'b\"c", "'\"", "\"'", "x' or '1'='1"})
        document.AddElement("p", id);
    for (const char* id : {"plain", "it's", "a'b\"c", "'\"", "\"'", "x' or '1'='1"})
    {
        xmlNodePtr found = ScriptXPath::GetElementById(document.GetXmlDoc(), id);
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(Attribute(found, "id"), std::optional<std::string>(id));
    }
}

} // namespace
