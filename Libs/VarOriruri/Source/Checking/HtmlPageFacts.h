#pragma once
// What the markup validation of a page depends on besides its file: read
// from the page when the check validates it, or foreseen from the page and
// its file when OpenSP runs ahead of the check (PageCheckAhead.cpp). Both
// turn them into OpenSP's settings through one function, so a run made
// ahead is taken only for the very inputs the check has.
#include "Checking/OpenSpRun.h"
#include "Platform/StringTypes.h"

#include <string>

class CPage;

struct CHtmlPageFacts
{
    // The page's document type declaration as the link extractor found it.
    utfstring m_docType;
    // The MIME type of its headers (essence, lower case).
    utfstring m_mimeType;
    // The charset its headers, byte order mark or META name.
    utfstring m_charset;
    // The page starts with an XML declaration.
    bool m_xmlDeclared = false;
    // The page holds an iframe's srcdoc markup.
    bool m_srcDoc = false;

    bool operator==(const CHtmlPageFacts&) const = default;
};

// The page's facts as they stand (under the web lock).
CHtmlPageFacts ReadHtmlPageFacts(const CPage& page);

// XML (true) or SGML validation: by the page's declaration, document type
// and MIME type.
bool IsXmlPage(const CHtmlPageFacts& facts);

// The declaration a srcdoc frame's markup is parsed under when it has none
// of its own; empty for other pages.
std::string GetImpliedDocType(const CHtmlPageFacts& facts, const std::string& file);

// OpenSP's settings for validating the file of a page with these facts,
// with the schemas folder (whose sgml-lib holds the catalogs) and the
// folder the runs' private folders are made in.
COpenSpRunSettings MakeHtmlValidationSettings(const CHtmlPageFacts& facts, const std::string& file,
                                              const std::string& schemasFolder,
                                              const std::string& workFolder);
