// The misspelt words of a page as qvx-spelling-error elements of its copy.
#include "Checking/Validator.h"

#include <libxml/tree.h>

#include <cstring>

namespace
{

constexpr const char* kSpellingErrorName = "qvx-spelling-error";

// Drops the spelling-error children of the node (those written at an
// earlier boundary of the same element).
void RemoveSpellingErrors(xmlNodePtr node)
{
    if (!node)
        return;
    for (xmlNodePtr child = node->children; child;)
    {
        xmlNodePtr next = child->next;
        if (child->type == XML_ELEMENT_NODE &&
            std::strcmp(reinterpret_cast<const char*>(child->name), kSpellingErrorName) == 0)
        {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
}

} // namespace

void CValidator::OutputSpellingErrors(int spelling)
{
    if (spelling)
        return;
    CValidator& context = *m_context;
    RemoveSpellingErrors(context.m_currentNode.GetNode());
    std::map<OsString, uint64_t>& errors = context.m_textAnalysis.GetSpellingErrors();
    if (errors.empty())
        return;
    // Taken first: writing the elements reaches the text analysis again.
    const std::map<OsString, uint64_t> words = std::move(errors);
    errors.clear();
    for (const auto& [word, position] : words)
    {
        const int line = static_cast<int>(static_cast<uint32_t>(position));
        const int column = static_cast<int>(static_cast<uint32_t>(position >> 32));
        context.StartElement(L"qvx-spelling-error", line, column, 0, 1);
        context.SetAttribute(L"word", word);
        context.EndElement(0, 0, 1);
    }
}
