// STAND-IN for the XML libraries' start and stop; see XmlLibrariesStandIn.h.
#include "Foundation/XmlLibrariesStandIn.h"

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

void InitXmlLibraries()
{
    xmlInitGlobals();
    xsltInit();
    xmlCheckVersion(20913);
    exsltRegisterAll();
}

void TermXmlLibraries()
{
    xsltCleanupGlobals();
    xmlCleanupParser();
}
