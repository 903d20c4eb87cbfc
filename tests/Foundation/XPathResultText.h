#pragma once
// An XPath evaluation's result as text that tells results apart: the nodes
// of a node-set by address (so both sides must run on one document), any
// other value cast to a string; empty when the evaluation failed. Takes the
// result and frees it.
#include <libxml/xpath.h>

#include <cstdint>
#include <string>

inline std::string XPathResultText(xmlXPathObjectPtr result)
{
    if (!result)
        return {};
    std::string text = std::to_string(static_cast<int>(result->type)) + ":";
    if (result->type == XPATH_NODESET)
    {
        for (int i = 0; result->nodesetval && i < result->nodesetval->nodeNr; ++i)
            text += std::to_string(reinterpret_cast<uintptr_t>(result->nodesetval->nodeTab[i])) + " ";
    }
    else
    {
        xmlChar* value = xmlXPathCastToString(result);
        text += value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
    }
    xmlXPathFreeObject(result);
    return text;
}
