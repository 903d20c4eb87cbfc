#pragma once
// What the HTML benchmarks share: a stream over bytes in memory and a
// grammar driver that keeps nothing.
#include "FrontEnds/HtmlParser.hh"
#include "FrontEnds/HtmlParserDriver.h"
#include "FrontEnds/HtmlScanner.h"

#include <streambuf>
#include <string>

// A read-only stream over bytes in memory, without copying them.
class MemoryBuffer : public std::streambuf
{
public:
    explicit MemoryBuffer(const std::string& bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

// A driver that does nothing but skip script bodies, as the extractor does.
class NullDriver : public CHtmlParserDriver
{
public:
    explicit NullDriver(CHtmlScanner& scanner) { m_scanner = &scanner; }
    void SetTagPosition(const yy::location&) override {}
    void AttrURL(const char*, int, const yy::location&) override {}
    void AttrISMAP() override {}
    void AddIdOrName(const char*) override {}
    void SetLinkRel(const char*) override {}
    void AttrRev(const char*) override {}
    void AttrTitle(const char*) override {}
    void SetMetaName(const char*) override {}
    void SetMetaHttpEquiv(const char*) override {}
    void SetMetaContent(const char*) override {}
    void SetMetaCharset(const char*) override {}
    void AddMeta(const yy::location&) override {}
    void SetParamName(const char*) override {}
    void SetParamValue(const char*) override {}
    void AddParam(const yy::location&) override {}
    void AddConvertedURL(const char*, int, const yy::location&) override {}
    void AddURL(const utfstring&, int, const yy::location&) override {}
    void AddURL() override {}
    void EndApplet() override {}
    void SetTitleText(const char*) override {}
    void StartScript() override
    {
        if (m_currentToken != yy::CHtmlParser::token::SCRIPT_END)
            m_scanner->StartElementContent(yy::CHtmlParser::token::SCRIPT_START);
    }
    void UnexpectedToken(int) override {}
    void SetDoctype(const char*) override {}
    void NoteOnClick() override {}
    void ScannerFailed(const char*) override {}
};
