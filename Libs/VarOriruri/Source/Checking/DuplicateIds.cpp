/*
 * Walks the elements under a root in document order, remembers each id it meets, and marks a later
 * element that repeats one.
 */
#include "Checking/DuplicateIds.h"

#include "Checking/XmlTreeWalk.h"

#include <string>
#include <unordered_set>

void AnnotateDuplicateIds(xmlNodePtr root)
{
    std::unordered_set<std::string> seen;
    for (xmlNodePtr node = root; node; node = NextInDocumentOrder(node, root))
    {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* id = xmlGetProp(node, reinterpret_cast<const xmlChar*>("id"));
        if (!id)
            continue;
        if (!seen.insert(reinterpret_cast<const char*>(id)).second)
            xmlSetProp(node, reinterpret_cast<const xmlChar*>("qvx-duplicate-id"), id);
        // The string from xmlGetProp belongs to the caller, and xmlSetProp still reads it above.
        xmlFree(id);
    }
}
