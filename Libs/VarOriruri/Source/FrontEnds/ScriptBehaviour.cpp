/*
 * Judges handlers by matching fixed text patterns, without running any script. An inline handler
 * is judged from its attribute text, a finished script from its syntax tree, and both paths use
 * the same event and pattern tables. They also share the function actions in ScriptBehaviourState:
 * analysing a script adds to them, and both paths read them to resolve handlers that call or name
 * a function. An inline handler therefore knows just the functions of scripts analysed before it.
 */
#include "FrontEnds/ScriptBehaviour.h"

#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/ScriptTreeBuilder.h"
#include "FrontEnds/ScriptXPath.h"

#include <vector>

namespace
{

// A fixed set instead of isspace, which depends on the locale and is undefined for the negative
// values that UTF-8 bytes have where char is signed.
bool IsAsciiSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The actions whose patterns occur in some expression under the element.
void AppendActionsFoundIn(xmlNodePtr element, utfstring& list)
{
    for (const auto& [pattern, action] : GetScriptActionTable())
    {
        // contains() tests the joined text of the expression and its descendants, so a pattern may
        // span several nodes. A pattern counts once, however many expressions hold it.
        const utfstring expression = ".//qvx-expr[ contains( ., " + ScriptXPath::Literal(pattern) + " ) ]";
        if (ScriptXPath::SelectSingleNode(element, expression))
            AppendAction(list, action);
    }
}

// For each pattern, the first named function of the script holding it in an
// expression, or the first variable given an arrow function whose block
// holds it (which wins), gets the pattern's action.
void CollectFunctionActions(ScriptBehaviourState& state, xmlNodePtr script)
{
    for (const auto& [pattern, action] : GetScriptActionTable())
    {
        const utfstring literal = ScriptXPath::Literal(pattern);
        utfstring name;
        // The ancestor axis counts outwards from the expression, so [1] is the nearest function
        // that has a name. A match inside an anonymous function nested in a named one is credited
        // to the named one.
        if (xmlNodePtr function = ScriptXPath::SelectSingleNode(
                script, ".//qvx-expr[ contains( ., " + literal + " ) ]/ancestor::qvx-function[@name][1]"))
            ScriptXPath::GetAttribute(function, "name", name);
        if (xmlNodePtr variable = ScriptXPath::SelectSingleNode(
                script,
                ".//*[ self::qvx-var or self::qvx-let or self::qvx-const ]/following-sibling::qvx-id[1]"
                "[ following-sibling::qvx-block[ contains( ., " +
                    literal + " ) ] ]"))
            name = ScriptXPath::GetText(variable);
        // An empty name must not become a key: AnalyseHandlerAttribute searches for the key
        // followed by "(", so it would match every handler that contains a parenthesis.
        if (!name.empty())
            AddFunctionAction(state, name, action);
    }
}

} // namespace

// Lookups compare exactly, so attribute names must arrive in lower case: "onClick" finds nothing.
const std::map<OsString, utfstring>& GetScriptEventTable()
{
    static const std::map<OsString, utfstring> table = {
        {L"onblur", "blur"},
        {L"onchange", "change"},
        {L"onclick", "click"},
        {L"oncontextmenu", "contextmenu"},
        {L"ondblclick", "dblclick"},
        {L"ondomcontentloaded", "DOMContentLoaded"},
        {L"onfocus", "focus"},
        {L"onkeydown", "keydown"},
        {L"onkeypress", "keypress"},
        {L"onkeyup", "keyup"},
        {L"onload", "load"},
        {L"onmousedown", "mousedown"},
        {L"onmouseenter", "mouseenter"},
        {L"onmouseleave", "mouseleave"},
        {L"onmousemove", "mousemove"},
        {L"onmouseout", "mouseout"},
        {L"onmouseover", "mouseover"},
        {L"onmouseup", "mouseup"},
        {L"onmousewheel", "mousewheel"},
    };
    return table;
}

// Patterns must hold no white space, because AnalyseHandlerAttribute strips it from the handler
// before searching. Overlapping patterns both count and repeats are kept:
// "window.location.reload()" contains "location.reload" and "window.location.reload", which gives
// "window.reload window.reload".
const std::map<utfstring, utfstring>& GetScriptActionTable()
{
    static const std::map<utfstring, utfstring> table = {
        {".blur(", "element.blur"},
        {".focus(", "element.focus"},
        {".src=", "image.change"},
        {".submit(", "form.submit"},
        {".tabindex=", "tabindex.change"},
        {"location.assign", "window.navigate"},
        {"location.href=", "window.navigate"},
        {"location.reload", "window.reload"},
        {"location.replace", "window.navigate"},
        {"screen.lockOrientation(", "screen.orientation.lock"},
        {"screen.mozLockOrientation(", "screen.orientation.lock"},
        {"screen.msLockOrientation(", "screen.orientation.lock"},
        {"screen.orientation.lock(", "screen.orientation.lock"},
        {"setTimeout(", "window.setTimeout"},
        {"showModal(", "dialog.showmodal"},
        {"style.backgroundImage=", "image.change"},
        {"style.visibility=", "element.visibility"},
        {"void(0)", "undefined"},
        {"window.close(", "window.close"},
        {"window.location.assign", "window.navigate"},
        {"window.location.reload", "window.reload"},
        {"window.location.replace", "window.navigate"},
        {"window.location=", "window.navigate"},
        {"window.open(", "window.open"},
    };
    return table;
}

void AppendAction(utfstring& list, const utfstring& action)
{
    if (!list.empty())
        list += ' ';
    list += action;
}

void AddFunctionAction(ScriptBehaviourState& state, const utfstring& function, const utfstring& action)
{
    AppendAction(state.functionActions[function], action);
}

// An attribute already there is replaced, so of several handlers for the same event on one element
// the last one written wins.
void WriteActions(xmlNodePtr element, const ScriptHandlerRecord& record)
{
    ScriptXPath::SetAttribute(element, "qvx-act-" + record.eventName, record.actions);
}

void AnalyseHandlerAttribute(const ScriptBehaviourState* state, xmlNodePtr element, const OsString& name,
                             const OsString& value)
{
    // Most attributes are no event handlers: their values are not read.
    const auto& events = GetScriptEventTable();
    const auto event = name.empty() ? events.end() : events.find(name);
    if (event == events.end())
        return;
    utfstring handler = OsToUtf8(value);
    // Spacing must not hide a match: "window . open ( u )" becomes "window.open(u)", which
    // contains the pattern "window.open(".
    std::erase_if(handler, IsAsciiSpace);
    if (handler.empty())
        return;

    ScriptHandlerRecord record{event->second, {}};
    for (const auto& [pattern, action] : GetScriptActionTable())
        if (handler.find(pattern) != utfstring::npos)
            AppendAction(record.actions, action);
    // With the entry "go" holding "window.open", the handler "go()" contains "go(" and takes over
    // that action after those found in its own text.
    if (state)
        for (const auto& [function, actions] : state->functionActions)
            if (handler.find(function + "(") != utfstring::npos)
                AppendAction(record.actions, actions);

    // A handler whose sole action is "undefined", such as "void(0)", gets no attribute. An empty
    // list is still written, and so is "undefined window.open".
    if (record.actions != "undefined")
        WriteActions(element, record);
}

// Must be called while the validator's current node is still the script element or lies inside it;
// otherwise nothing is analysed.
void AnalyseScript(ScriptBehaviourState& state, CScriptTreeBuilder& validator)
{
    xmlNodePtr script =
        ScriptXPath::SelectSingleNode(validator.GetCurrentNode(), "ancestor-or-self::qvx-script");
    if (!script)
        return;
    // Has to come before the search for handlers, which looks up function names in the entries
    // made here.
    CollectFunctionActions(state, script);

    xmlDocPtr document = validator.GetXmlDoc();
    const std::vector<xmlNodePtr> anchors =
        ScriptXPath::SelectNodes(script, ".//qvx-id[ .='getElementById' or .='window' ]");
    for (xmlNodePtr anchor : anchors)
    {
        const bool isWindow = ScriptXPath::GetText(anchor) == "window";
        for (const auto& [attribute, eventName] : GetScriptEventTable())
        {
            // The first half matches an assignment: after the anchor come the name "onclick", an
            // assign operator and then the handler. The second half matches addEventListener
            // followed by the string "click" and then the handler. Both look along the anchor's
            // later siblings, and the first hit in document order is taken.
            const utfstring expression =
                "./following-sibling::qvx-id[ .=" + ScriptXPath::Literal(OsToUtf8(attribute)) +
                " ]/following-sibling::qvx-op-assign/following-sibling::*"
                " | ./following-sibling::qvx-id[ .='addEventListener' ]/following-sibling::qvx-lit-string[ "
                ".=" +
                ScriptXPath::Literal(eventName) + " ]/following-sibling::*";
            xmlNodePtr target = ScriptXPath::SelectSingleNode(anchor, expression);
            if (!target)
                continue;

            ScriptHandlerRecord record{eventName, {}};
            const utfstring targetName = ScriptXPath::GetName(target);
            // A plain name is resolved through the collected function actions; a function or block
            // written in place is searched itself. Anything else, or an unknown name, leaves the
            // list empty, yet the attribute is still written.
            if (targetName == "qvx-id")
            {
                const auto function = state.functionActions.find(ScriptXPath::GetText(target));
                if (function != state.functionActions.end())
                    AppendAction(record.actions, function->second);
            }
            else if (targetName == "qvx-function" || targetName == "qvx-block")
            {
                AppendActionsFoundIn(target, record.actions);
            }

            if (isWindow)
            {
                if (document)
                    if (xmlNodePtr window = ScriptXPath::SelectSingleNode(
                            reinterpret_cast<xmlNodePtr>(document), "/doc/qvx-window"))
                        WriteActions(window, record);
                continue;
            }
            // The nearest string after the getElementById anchor is taken as the element's id.
            const utfstring id = ScriptXPath::GetText(
                ScriptXPath::SelectSingleNode(anchor, "./following-sibling::qvx-lit-string[1]"));
            if (!id.empty())
                if (xmlNodePtr element = ScriptXPath::GetElementById(document, id))
                    WriteActions(element, record);
        }
    }
}
