#pragma once
// The driver of the JavaScript grammar: its virtual operations are the
// grammar's semantic actions, and it hands the grammar the tokens of its
// scanner. CJScriptCompiler is the one implementation; tests record calls.
#include "FrontEnds/JScriptLocation.hh"

class CJScriptScanner;

class CJScriptParserDriver
{
public:
    CJScriptParserDriver() = default;
    CJScriptParserDriver(const CJScriptParserDriver&) = delete;
    CJScriptParserDriver& operator=(const CJScriptParserDriver&) = delete;
    virtual ~CJScriptParserDriver();

    virtual void BeginScript() = 0;
    virtual void EndScript() = 0;
    // An address found in the script; the text may still carry its quotes.
    virtual void AddScriptLink(const char* address, int linkType) = 0;
    virtual void Comment(const yy::location& location, const char* text) = 0;
    // An element with its text, opened and closed at once.
    virtual void Node(const char* name, const yy::location& location, const char* text) = 0;
    virtual void Text(const char* text) = 0;
    virtual void Attribute(const char* name, const char* text) = 0;
    virtual void OpenElement(const char* name, const yy::location& location, const char* text) = 0;
    virtual void CloseElement(const char* name) = 0;
    virtual void OpenStatement(const yy::location& location) = 0;
    virtual void SetPosition(const yy::location& location) = 0;
    virtual void CloseStatement() = 0;
    virtual void Error(const yy::location& location) = 0;

    // One run of the grammar over the driver's scanner: BeginScript, the
    // parse (resumed on the rest of the input when error recovery gives up
    // before the end), EndScript. A fatal scanner error (a thrown text) is logged and
    // ends the script without EndScript.
    static void Parse(CJScriptParserDriver& driver);

    // The grammar's token source: end of input while the host asks every
    // parse to stop, else the scanner's next token.
    int NextToken(const char** value, yy::location* location);
    // Where the script begins in its page.
    yy::location StartLocation() const;

protected:
    // The scanner the grammar reads; set by the implementation that owns it.
    CJScriptScanner* m_tokenSource = nullptr;

private:
    unsigned long m_tokensRead = 0;
};
