#pragma once
// The script front end: reads one script and writes its syntax tree into the
// page's annotated XML copy through the page validator, then (when the
// analysis state's run mark is set) analyses what the script's handlers do.
#include <iosfwd>

class CScriptPageSink;
class CScriptTreeBuilder;

class CJavaScript
{
public:
    // Nothing is owned: the page, the open script and the validator outlive
    // the parse.
    CJavaScript(CScriptPageSink* page, std::istream& input, CScriptTreeBuilder* validator);
    CJavaScript(const CJavaScript&) = delete;
    CJavaScript& operator=(const CJavaScript&) = delete;
    virtual ~CJavaScript();

    // Mode 1: the input is script from its first character (how page
    // checking always calls it); any other mode skips page text up to a
    // script tag first.
    void Parse(int mode);

private:
    std::istream& m_input;
    CScriptPageSink* m_page;
    CScriptTreeBuilder* m_validator;
};
