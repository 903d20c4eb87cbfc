#include "Checking/NodePosition.h"

#include "Checking/XmlTreeWalk.h"

#include <libxml/tree.h>

#include <cstdlib>

namespace
{

// A stamp is the element's private pointer: the column above the line, both
// of 31 bits, and this bit to tell it from no stamp.
constexpr uint64_t kStamped = uint64_t{1} << 63;

// The attribute's value as a number; the fallback when it is missing or
// empty.
int64_t AttributeNumber(xmlAttrPtr attribute, int64_t fallback)
{
    if (!attribute)
        return fallback;
    const utfstring text = CXmlNode(reinterpret_cast<xmlNodePtr>(attribute)).GetText();
    return text.empty() ? fallback : std::atoll(text.c_str());
}

// The element's stamped line and column, if it has a stamp.
bool ReadStamp(xmlNodePtr element, int64_t& line, int64_t& column)
{
    const auto stamp = reinterpret_cast<uintptr_t>(element->_private);
    if (!(stamp & kStamped))
        return false;
    line = static_cast<int64_t>(stamp & 0x7FFFFFFFu);
    column = static_cast<int64_t>((stamp >> 32) & 0x7FFFFFFFu);
    return true;
}

} // namespace

bool StampNodePosition(xmlNodePtr element, int line, int column)
{
    static_assert(sizeof(uintptr_t) >= sizeof(uint64_t), "a stamp needs a 64-bit pointer");
    if (!element || line < 0 || column < 0)
        return false;
    const uint64_t stamp = kStamped | (static_cast<uint64_t>(column) << 32) | static_cast<uint32_t>(line);
    element->_private = reinterpret_cast<void*>(static_cast<uintptr_t>(stamp));
    return true;
}

uint64_t FindNodePosition(const CXmlNode& element, bool endTag, bool failedPage, uint32_t scriptedPassFlag)
{
    int64_t line = 0;
    int64_t column = 0;
    if (xmlNodePtr node = element.GetNode())
    {
        const char* lineName = endTag ? "qvx-endtag-line" : "qvx-line";
        const char* columnName = endTag ? "qvx-endtag-col" : "qvx-col";
        const bool isElement = node->type == XML_ELEMENT_NODE;
        if (!isElement || endTag || !ReadStamp(node, line, column))
        {
            line = isElement ? AttributeNumber(FindUnprefixedAttribute(node, lineName), -1) : -1;
            column = isElement ? AttributeNumber(FindUnprefixedAttribute(node, columnName), -1) : -1;
        }
        if (line < 0 || column < 0)
        {
            // The nearest element, itself first, that carries both.
            line = column = 0;
            for (xmlNodePtr at = node; at; at = at->parent)
            {
                if (at->type != XML_ELEMENT_NODE)
                    continue;
                if (!endTag && ReadStamp(at, line, column))
                    break;
                const xmlAttrPtr lineAttribute = FindUnprefixedAttribute(at, lineName);
                const xmlAttrPtr columnAttribute = FindUnprefixedAttribute(at, columnName);
                if (lineAttribute && columnAttribute)
                {
                    line = AttributeNumber(lineAttribute, 0);
                    column = AttributeNumber(columnAttribute, 0);
                    break;
                }
            }
        }
    }
    if (failedPage && line == 0)
        line = column = 1;
    const uint32_t high = static_cast<uint32_t>(column) | scriptedPassFlag;
    return static_cast<uint32_t>(line) | (static_cast<uint64_t>(high) << 32);
}
