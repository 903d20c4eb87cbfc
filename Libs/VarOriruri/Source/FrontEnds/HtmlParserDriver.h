#pragma once
// The driver of the HTML tag grammar: its virtual operations are the
// grammar's semantic actions, and it hands the grammar the tokens of its
// scanner. CHtmlCompiler is the one implementation; tests record calls.
#include "Platform/StringTypes.h"
#include "FrontEnds/JScriptLocation.hh"

#include <cstdint>

class CHtmlScanner;

class CHtmlParserDriver
{
public:
    CHtmlParserDriver() = default;
    CHtmlParserDriver(const CHtmlParserDriver&) = delete;
    CHtmlParserDriver& operator=(const CHtmlParserDriver&) = delete;
    virtual ~CHtmlParserDriver();

    virtual void SetTagPosition(const yy::location& location) = 0;
    virtual void AttrURL(const char* address, int linkType, const yy::location& location) = 0;
    virtual void AttrISMAP() = 0;
    virtual void AddIdOrName(const char* value) = 0;
    virtual void SetLinkRel(const char* value) = 0;
    virtual void AttrRev(const char* value) = 0;
    virtual void AttrTitle(const char* value) = 0;
    virtual void SetMetaName(const char* value) = 0;
    virtual void SetMetaHttpEquiv(const char* value) = 0;
    virtual void SetMetaContent(const char* value) = 0;
    virtual void SetMetaCharset(const char* value) = 0;
    virtual void AddMeta(const yy::location& location) = 0;
    virtual void SetParamName(const char* value) = 0;
    virtual void SetParamValue(const char* value) = 0;
    virtual void AddParam(const yy::location& location) = 0;
    // An address in the page's own character set.
    virtual void AddConvertedURL(const char* address, int linkType, const yy::location& location) = 0;
    // A UTF-8 address, added at once.
    virtual void AddURL(const utfstring& address, int linkType, const yy::location& location) = 0;
    // Finishes the link of the tag being read.
    virtual void AddURL() = 0;
    virtual void EndApplet() = 0;
    virtual void SetTitleText(const char* text) = 0;
    virtual void StartScript() = 0;
    virtual void UnexpectedToken(int code) = 0;
    virtual void SetDoctype(const char* text) = 0;
    virtual void NoteOnClick() = 0;
    // The scanning engine failed; the parse ends here.
    virtual void ScannerFailed(const char* message) = 0;

    // Runs the grammar over the driver's scanner: 0 when the input was
    // accepted, 1 when error recovery gave up (the rest of the page is then
    // parsed on its own rather than lost), 2 when the scanning engine failed
    // (logged, then passed to ScannerFailed).
    static int Parse(CHtmlParserDriver& driver);

    // The grammar's token source: the end of the input while the host asks
    // every parse to stop, else the scanner's next token.
    int NextToken(const char** value, yy::location* location);

    int64_t GetCurrentToken() const { return m_currentToken; }
    int64_t GetTokenCount() const { return m_numTokens; }
    // Syntax errors the grammar reported (each is logged).
    void CountSyntaxError() { ++m_syntaxErrors; }
    int64_t GetSyntaxErrorCount() const { return m_syntaxErrors; }

protected:
    // The token source; not owned.
    CHtmlScanner* m_scanner = nullptr;
    // The code of the look-ahead token (0 at the start).
    int64_t m_currentToken = 0;
    // Tokens read during this parse.
    int64_t m_numTokens = 0;

private:
    int64_t m_syntaxErrors = 0;
};
