/*
 * Carries out the script grammar's actions by passing elements, text and attributes to a tree
 * builder, and links to the page. The element operations all come down to starting an element,
 * filling it and ending the current one, so opens and closes must pair up in order. The page and
 * the validator are plain pointers that are not deleted here, and must outlive the parse.
 */
#include "FrontEnds/JScriptCompiler.h"

#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/ScriptBehaviour.h"
#include "FrontEnds/ScriptPageSink.h"
#include "FrontEnds/ScriptTreeBuilder.h"

CJScriptCompiler::CJScriptCompiler(std::istream& input, CScriptPageSink* page, CScriptTreeBuilder* validator)
    : m_scanner(input, this), m_page(page), m_validator(validator)
{
    // The base class reads its tokens through this pointer; while it is null, the grammar sees
    // only the end of the input.
    m_tokenSource = &m_scanner;
}

CJScriptCompiler::~CJScriptCompiler() = default;

void CJScriptCompiler::BeginScript() {}

void CJScriptCompiler::EndScript()
{
    // The analysis needs the state, its run mark and a validator; if one is absent, the script
    // ends without it.
    if (m_analysisState && m_validator && m_analysisState->runMark)
        AnalyseScript(*m_analysisState, *m_validator);
}

// For 'a.js' in quotes the closing quote is at index 5, so four characters from index 1 are kept.
// Text that does not start with a quote, or is shorter than two characters, comes back unchanged.
utfstring CJScriptCompiler::ScriptLinkAddress(const utfstring& text)
{
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\''))
        return text;
    const size_t close = text.find(text[0], 1);
    return text.substr(1, close == utfstring::npos ? utfstring::npos : close - 1);
}

void CJScriptCompiler::AddScriptLink(const char* address, int linkType)
{
    if (!m_page || !address)
        return;
    // The character set is asked for at each link, and the text is converted to UTF-8 before its
    // quotes are cut.
    const utfstring charset = m_page->GetCharset();
    m_page->AddScriptLink(ScriptLinkAddress(ConvertToUtf8(address, charset.c_str())), linkType);
}

void CJScriptCompiler::Comment(const yy::location& location, const char* text)
{
    Node("comment", location, text);
}

void CJScriptCompiler::Node(const char* name, const yy::location& location, const char* text)
{
    OpenElement(name, location, text);
    CloseElement(name);
}

void CJScriptCompiler::Text(const char* text)
{
    if (m_validator && text)
        m_validator->AppendText(Utf8ToOs(text));
}

void CJScriptCompiler::Attribute(const char* name, const char* text)
{
    // A null text still sets the attribute, with an empty value, whereas a null name sets nothing.
    if (m_validator && name)
        m_validator->SetAttribute(Utf8ToOs(name), Utf8ToOs(text ? text : ""));
}

void CJScriptCompiler::OpenElement(const char* name, const yy::location& location, const char* text)
{
    if (!m_validator)
        return;
    // The element is started first so that the text is appended inside it.
    m_validator->StartElement(Utf8ToOs(name), location.begin.line, location.begin.column);
    if (text)
        Text(text);
}

// The name is ignored: whichever element is current gets closed, so a missed close would shift all
// later ones.
void CJScriptCompiler::CloseElement(const char*)
{
    if (m_validator)
        m_validator->EndCurrentElement();
}

void CJScriptCompiler::OpenStatement(const yy::location& location)
{
    OpenElement("statement", location, nullptr);
}

void CJScriptCompiler::SetPosition(const yy::location& location)
{
    if (m_validator)
        m_validator->SetPosition(location.begin.line, location.begin.column);
}

void CJScriptCompiler::CloseStatement()
{
    CloseElement("statement");
}

void CJScriptCompiler::Error(const yy::location&)
{
    const utfstring address = m_page ? m_page->GetLogAddress() : utfstring();
    // The line logged is the scanner's present one, not that of the location passed in.
    g_theLog.Log(kLogCrawl, "CJScriptCompiler::Error %hs line %d\n", address.c_str(),
                 m_scanner.GetLocation().begin.line);
}
