/*
 * Wires one parse together: positions and analysis state flow from the validator into a compiler
 * built for that call.
 */
#include "FrontEnds/JavaScript.h"

#include "FrontEnds/JScriptCompiler.h"
#include "FrontEnds/ScriptTreeBuilder.h"

CJavaScript::CJavaScript(CScriptPageSink* page, std::istream& input, CScriptTreeBuilder* validator)
    : m_input(input), m_page(page), m_validator(validator)
{
}

CJavaScript::~CJavaScript() = default;

void CJavaScript::Parse(int mode)
{
    CJScriptCompiler compiler(m_input, m_page, m_validator);
    // Without a validator the scanner keeps its own start position and no analysis state is set.
    if (m_validator)
    {
        compiler.GetScanner().SetLocation(m_validator->GetCurrentLine(), m_validator->GetCurrentColumn());
        compiler.SetAnalysisState(m_validator->GetScriptState());
    }
    if (mode == 1)
        compiler.GetScanner().StartInCode();
    CJScriptParserDriver::Parse(compiler);
}
