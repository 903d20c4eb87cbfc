#pragma once
// The script behaviour analysis: what a page's event handlers do when their
// event fires (open or close a window, navigate, start a timer, change an
// image, move the focus, submit a form ...). Findings are written into the
// page's annotated copy as attributes "qvx-act-<event>" on the element that
// carries the handler, or on qvx-window for handlers of the window.
#include "Platform/StringTypes.h"

#include <libxml/tree.h>

#include <map>

class CScriptTreeBuilder;

// What one page check has learnt of the page's scripts; owned by the page
// validator and living as long as it.
class ScriptBehaviourState
{
public:
    // Named function (or variable given an arrow function) to the actions
    // found in it: names separated by single spaces, in the order found.
    std::map<utfstring, utfstring> functionActions;
    // The end-of-script analysis runs only while this is set. The page check
    // decides when to set it; page collection clears it before each page.
    bool runMark = false;
};

// One handler being analysed: its event name and action list.
struct ScriptHandlerRecord
{
    utfstring eventName;
    utfstring actions;
};

// Handler attribute name to event name ("onclick" to "click" ...).
const std::map<OsString, utfstring>& GetScriptEventTable();
// Text pattern to action name (".focus(" to "element.focus" ...), in the
// byte order of the patterns.
const std::map<utfstring, utfstring>& GetScriptActionTable();

// Appends an action name, after one space when the list is not empty.
void AppendAction(utfstring& list, const utfstring& action);
// Appends an action to a function's entry, making the entry when missing.
void AddFunctionAction(ScriptBehaviourState& state, const utfstring& function, const utfstring& action);
// Sets "qvx-act-<event>" on the element to the record's action list.
void WriteActions(xmlNodePtr element, const ScriptHandlerRecord& record);

// An attribute of an element written into the copy: when it is an inline
// event handler, writes what it does onto that element. The state may be
// null (no function actions known).
void AnalyseHandlerAttribute(const ScriptBehaviourState* state, xmlNodePtr element, const OsString& name,
                             const OsString& value);

// At the end of a script: collects the actions of the script's named
// functions, then finds handlers the script attaches to the window or to
// elements by id and writes their actions.
void AnalyseScript(ScriptBehaviourState& state, CScriptTreeBuilder& validator);
