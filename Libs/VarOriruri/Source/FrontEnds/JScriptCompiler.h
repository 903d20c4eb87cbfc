#pragma once
// The driver of the JavaScript grammar that writes the script's element tree
// into the page's annotated copy through the page validator. It holds the
// scanner (and with it every token text) for the length of one parse.
#include "Platform/StringTypes.h"
#include "FrontEnds/JScriptParserDriver.h"
#include "FrontEnds/JScriptScanner.h"

#include <iosfwd>

class CScriptPageSink;
class CScriptTreeBuilder;
class ScriptBehaviourState;

class CJScriptCompiler final : public CJScriptParserDriver
{
public:
    // A null validator makes every element operation do nothing; a null
    // page adds no links and logs an empty address.
    CJScriptCompiler(std::istream& input, CScriptPageSink* page, CScriptTreeBuilder* validator);
    ~CJScriptCompiler() override;

    CJScriptScanner& GetScanner() { return m_scanner; }
    // The state whose run mark lets the end-of-script analysis run.
    void SetAnalysisState(ScriptBehaviourState* state) { m_analysisState = state; }

    void BeginScript() override;
    void EndScript() override;
    void AddScriptLink(const char* address, int linkType) override;
    void Comment(const yy::location& location, const char* text) override;
    void Node(const char* name, const yy::location& location, const char* text) override;
    void Text(const char* text) override;
    void Attribute(const char* name, const char* text) override;
    void OpenElement(const char* name, const yy::location& location, const char* text) override;
    void CloseElement(const char* name) override;
    void OpenStatement(const yy::location& location) override;
    void SetPosition(const yy::location& location) override;
    void CloseStatement() override;
    void Error(const yy::location& location) override;

    // The address a script string names: a leading quote and everything
    // from the next such quote on are cut off.
    static utfstring ScriptLinkAddress(const utfstring& text);

private:
    CJScriptScanner m_scanner;
    CScriptPageSink* m_page;
    CScriptTreeBuilder* m_validator;
    ScriptBehaviourState* m_analysisState = nullptr;
};
