// libFuzzer target for the accessible names of a page's copy: arbitrary
// bytes read as HTML make the tree (any nesting, ids, labels and
// aria-labelledby references, loops among them included, tables with any
// spans), and every element's role and name and every cell's headers are
// computed and written. Whatever the tree, the computation must end, never
// crash, hang, leak or trip a sanitizer.
#include "Checking/AccessibleNames.h"

#include <libxml/HTMLparser.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    htmlDocPtr doc = htmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "fuzz.html",
                                    "utf-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    if (!doc)
        return 0;
    AnnotateAccessibleNames(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return 0;
}
