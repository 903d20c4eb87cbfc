// The parts of the HTML scanner that do not need the generated tables:
// token values, text captures, character references and the page's side
// effects. The rules themselves are in HtmlScanner.l.
#include "FrontEnds/HtmlScanner.h"

#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/HtmlPageSink.h"
#include "FrontEnds/HtmlReferences.h"

#include <algorithm>
#include <cstring>

// A token whose value is its own matched text. The text is copied, because
// the grammar may read a value after the scanner has moved on.
int CHtmlScanner::Token(int code, const char** value, yy::location* location)
{
    *value = m_values.Keep(std::string_view(yytext, static_cast<size_t>(yyleng)));
    location->begin.line = m_tokenLine;
    location->begin.column = m_tokenColumn;
    location->end.line = m_line;
    location->end.column = m_column;
    return code;
}

// A token whose value is the text of the capture just closed.
int CHtmlScanner::CaptureToken(int code, const char** value, yy::location* location)
{
    Token(code, value, location);
    *value = m_closedValue;
    return code;
}

void CHtmlScanner::Append(const char* text, size_t length)
{
    if (m_captureDepth != 1)
        return;
    m_hasCapture = true;
    m_capture.append(text, length);
}

void CHtmlScanner::OpenCapture(const char* text, size_t length)
{
    ++m_captureDepth;
    m_capture.clear();
    m_hasCapture = true;
    if (text)
        Append(text, length);
}

// Every capture gets a copy of its text as its token value, so that a later
// capture that continues in the same buffer never changes a value already
// handed out.
void CHtmlScanner::CloseCapture(const char* text, size_t length)
{
    if (text)
        Append(text, length);
    --m_captureDepth;
    m_closedValue = m_hasCapture ? m_values.Keep(m_capture) : "";
}

void CHtmlScanner::AppendNamedReference(const char* text, size_t length)
{
    if (m_captureDepth != 1)
        return;
    // "&" name, with or without its ";".
    const size_t nameLength = length - 1 - (text[length - 1] == ';' ? 1 : 0);
    const char32_t codePoint = LookupHtmlEntity(text + 1, nameLength);
    AppendCodePoint(codePoint, text, length);
}

void CHtmlScanner::AppendNumericReference(const char* text, size_t length)
{
    if (m_captureDepth != 1)
        return;
    const bool hex = text[2] == 'x' || text[2] == 'X';
    const size_t start = hex ? 3 : 2;
    AppendCodePoint(DecodeNumericReference(text + start, length - start, hex), text, length);
}

void CHtmlScanner::AppendCodePoint(char32_t codePoint, const char* text, size_t length)
{
    if (codePoint == 0)
        return;
    if (codePoint < 0x80)
    {
        const char c = static_cast<char>(codePoint);
        Append(&c, 1);
        return;
    }
    AppendInCharset(codePoint, text, length);
}

// A decoded character is written in the character set of the text around it,
// so that converting the whole text later treats it like the text's own
// characters. A character that set cannot hold stays as it was written.
void CHtmlScanner::AppendInCharset(char32_t codePoint, const char* text, size_t length)
{
    const utfstring charset = GetTextCharset();
    if (m_encodingCode < 0 || charset != m_encodingCharset)
    {
        m_encodingCharset = charset;
        m_encodingCode = LookupEncodingLabel(charset.c_str(), nullptr);
    }
    if (m_encodingCode == kEncodingNone || m_encodingCode == kEncodingUtf8)
    {
        const utfstring bytes = CodePointToUtf8(codePoint);
        Append(bytes.data(), bytes.size());
        return;
    }
    const wchar_t wide[2] = {static_cast<wchar_t>(codePoint), 0};
    const std::string bytes = OsToCharset(wide, CodePageToIconvName(m_encodingCode));
    if (bytes.empty())
        Append(text, length);
    else
        Append(bytes.data(), bytes.size());
}

void CHtmlScanner::SetTextCharset(const char* charset)
{
    m_hasTextCharset = charset != nullptr;
    m_textCharset = charset ? charset : "";
}

utfstring CHtmlScanner::GetTextCharset() const
{
    if (m_hasTextCharset)
        return m_textCharset;
    return m_page ? m_page->GetCharset() : utfstring();
}

void CHtmlScanner::SetByteOrderMarkCharset()
{
    if (m_page)
        m_page->SetCharset("UTF-8", kCharsetFromByteOrderMark);
}

void CHtmlScanner::SetXmlFlag()
{
    if (m_page)
        m_page->SetXmlDeclaration();
}
