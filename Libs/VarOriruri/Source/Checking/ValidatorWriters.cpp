// The writers through which attributes, text, comments and processing
// instructions enter the annotated copy, feeding the page filter as they go,
// and the flush of pending text into the copy.
#include "Checking/Validator.h"

#include "Foundation/Text/TextConversion.h"

#include <libxml/tree.h>

namespace
{

// XML 1.0, production [2] Char: tab, line feed, carriage return,
// U+0020-U+D7FF, U+E000-U+FFFD, U+10000-U+10FFFF.
bool IsXmlChar(wchar_t c)
{
    // A null character, the other control characters and lone surrogates (U+D800 to U+DFFF) all
    // fail the tests below.
    const auto code = static_cast<char32_t>(c);
    if (code < 0x20)
        return code == 0x9 || code == 0xA || code == 0xD;
    return (code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

void CValidator::AddToFilter(CPageFilter* filter, const OsString& name, const utfstring& value)
{
    if (filter)
        filter->EnterAttribute(OsToUtf8(name), value);
}

// Without a filter the answer is yes, since nothing can be ruled out; a no lets the caller skip
// the rule without evaluating its expressions.
bool CValidator::MayMatch(const CPageFilter* filter, const RuleFilterKeys& keys)
{
    return !filter || filter->MayMatch(keys);
}

// Once more elements are open than the limit allows, this gives an empty element and the setters
// that use it drop their attribute. At exactly the limit, writing still works.
CXmlElement CValidator::GetWritableElement() const
{
    const CValidator& context = *m_context;
    if (context.m_openElements > kMaxOpenElements)
        return {};
    return CXmlElement::FromNode(context.m_currentNode);
}

void CValidator::SetAttributeUtf8(const OsString& name, const utfstring& value)
{
    SetElementAttributeUtf8(GetWritableElement(), name, value);
}

void CValidator::SetAttributeUtf8(const utfstring& name, const utfstring& value)
{
    // The c_str() picks the overload for narrow names; passing the string itself would call this
    // method again without end.
    SetAttributeUtf8(name.c_str(), value);
}

void CValidator::SetAttributeUtf8(const char* name, const utfstring& value)
{
    const CXmlElement element = GetWritableElement();
    if (!element.IsElement())
        return;
    // Entered only after the element test, so the filter learns of no attribute that the copy did
    // not get.
    if (m_context->m_pageFilter)
        m_context->m_pageFilter->EnterAttribute(name, value);
    element.SetAttributeUtf8(name, value.c_str());
}

void CValidator::SetAttributeAnsi(const OsString& name, const char* value)
{
    SetElementAttributeAnsi(GetWritableElement(), name, value);
}

void CValidator::SetAttributeLong(const OsString& name, int64_t value)
{
    SetElementAttributeLong(GetWritableElement(), name, value);
}

void CValidator::SetAttributeFlag(const OsString& name, int value)
{
    const CXmlElement element = GetWritableElement();
    if (!element.IsElement())
        return;
    // Only the name goes into the filter, not the value.
    if (m_context->m_pageFilter)
        m_context->m_pageFilter->EnterAttributeName(OsToUtf8(name));
    // Keeps the low eight bits: 256 is written as 0 and -1 as 255.
    element.SetAttributeInt(name, static_cast<uint8_t>(value));
}

void CValidator::SetElementAttributeAnsi(const CXmlElement& element, const OsString& name, const char* value)
{
    // Narrow text is UTF-8 on this platform.
    SetElementAttributeUtf8(element, name, value ? value : "");
}

void CValidator::SetElementAttributeW(const CXmlElement& element, const OsString& name, const OsString& value)
{
    SetElementAttributeUtf8(element, name, OsToUtf8(value));
}

void CValidator::SetElementAttributeUtf8(const CXmlElement& element, const OsString& name,
                                         const utfstring& value)
{
    if (!element.IsElement())
        return;
    AddToFilter(m_context->m_pageFilter.get(), name, value);
    element.SetAttributeUtf8(name, value);
}

void CValidator::SetElementAttributeLong(const CXmlElement& element, const OsString& name, int64_t value)
{
    if (!element.IsElement())
        return;
    if (m_context->m_pageFilter)
        m_context->m_pageFilter->EnterAttributeName(OsToUtf8(name));
    element.SetAttributeLong(name, value);
}

// Text is collected here and reaches the copy at the next flush, so that pieces received one after
// another go in together. Text below too many open elements is dropped.
void CValidator::AppendTextUtf8(const utfstring& text)
{
    if (text.empty() || m_context->m_openElements > kMaxOpenElements)
        return;
    m_pendingText += Utf8ToOs(text);
}

void CValidator::FlushText()
{
    if (m_pendingText.empty())
        return;
    // Each character XML forbids becomes one space, so the length stays the same and the words on
    // both sides stay apart: "a", U+0001, "b" becomes "a b".
    for (wchar_t& c : m_pendingText)
        if (!IsXmlChar(c))
            c = L' ';
    // The pending text is this validator's own, while the current node and the text analysis
    // belong to the context. Both receive the same cleaned text.
    CValidator& context = *m_context;
    context.m_currentNode.AppendTextW(m_pendingText);
    context.m_textAnalysis.AppendText(m_pendingText);
    m_pendingText.clear();
}

// Takes over the node: it ends up either in the tree or freed, so a caller must not free it or use
// it afterwards without knowing which.
void CValidator::AppendNode(const CXmlNode& node)
{
    if (node.IsEmpty())
        return;
    // Text received before the node stays before it.
    FlushText();
    // An empty result means the tree did not take the node, and nothing else would free it.
    if (m_context->m_currentNode.AppendChild(node).IsEmpty())
        xmlFreeNode(node.GetNode());
}

void CValidator::AppendComment(const OsString& text)
{
    // Tested before the node is created, so that no detached node is left over.
    if (m_context->m_openElements > kMaxOpenElements)
        return;
    AppendNode(CXmlNode::CreateComment(m_context->m_document, text));
}

void CValidator::AppendProcessingInstruction(const OsString& target, const OsString& content)
{
    if (m_context->m_openElements > kMaxOpenElements)
        return;
    AppendNode(CXmlNode::CreateProcessingInstruction(m_context->m_document, target, content));
}
