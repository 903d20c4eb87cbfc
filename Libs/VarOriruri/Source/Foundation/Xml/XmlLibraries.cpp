#include "Foundation/Xml/XmlLibraries.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <libxslt/xslt.h>

void InitXmlLibraries()
{
    // The parser's start-up sets up libxml2's globals and its thread support.
    xmlInitParser();
    xsltInit();
    // The version this engine was built against.
    xmlCheckVersion(LIBXML_VERSION);
    exsltRegisterAll();
}

void TermXmlLibraries()
{
    xsltCleanupGlobals();
    xmlCleanupParser();
}
