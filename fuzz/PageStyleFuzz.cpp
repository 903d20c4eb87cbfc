// libFuzzer target for the checks that read a page's style: arbitrary bytes
// read as HTML make the tree, with style elements and style attributes of
// any text, selectors of any depth and transforms of any shape; the text
// spacing, orientation and duplicate-id passes run over it. Whatever the
// page, they must end, never crash, hang, leak or trip a sanitizer.
#include "Checking/DuplicateIds.h"
#include "Checking/StyleFindings.h"

#include <libxml/HTMLparser.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.html",
                                    "utf-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    if (!doc)
        return 0;
    AnnotateStyleFindings(xmlDocGetRootElement(doc));
    AnnotateDuplicateIds(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return 0;
}
