#pragma once
// What the script front end and the script behaviour analysis need of the
// page validator that owns the page's annotated XML copy: its
// document-building operations, where the script begins in the page, the
// copy itself and the validator context's script-analysis state. The page
// validator implements it; tests implement it over a bare libxml2 document.
#include "Platform/StringTypes.h"

#include <libxml/tree.h>

class ScriptBehaviourState;

class CScriptTreeBuilder
{
public:
    virtual ~CScriptTreeBuilder() = default;

    // Opens a child of the current element, named by the validator's element
    // prefix followed by the name, with qvx-line and qvx-col, and makes it
    // current. Past the validator's limit of open elements nothing is added.
    virtual void StartElement(const OsString& name, int line, int column) = 0;
    // Closes the current element; its parent becomes current.
    virtual void EndCurrentElement() = 0;
    virtual void SetAttribute(const OsString& name, const OsString& value) = 0;
    virtual void AppendText(const OsString& text) = 0;
    // Rewrites qvx-line and qvx-col of the current element.
    virtual void SetPosition(int line, int column) = 0;

    // The position in the page where the script begins.
    virtual int GetCurrentLine() const = 0;
    virtual int GetCurrentColumn() const = 0;

    // The script-analysis state of the validator's context (may be null).
    virtual ScriptBehaviourState* GetScriptState() = 0;
    // The context's current node and the annotated copy.
    virtual xmlNodePtr GetCurrentNode() = 0;
    virtual xmlDocPtr GetXmlDoc() = 0;
};
