// Building the annotated copy: opening and closing elements, attributes,
// character data and positions. Every operation acts on the context's
// document, current node, position and open-element count; only the
// element-name prefix and the pending text are the called validator's own.
#include "Checking/Validator.h"

#include "Checking/NodePosition.h"
#include "Checking/XmlName.h"
#include "Foundation/Text/TextConversion.h"

#include <libxml/tree.h>

namespace
{

// A numeric attribute whose name enters the page filter, and the element
// when the copy carries it.
void SetFilteredNumberAttribute(CPageFilter* filter, const CXmlElement& element, const char* name,
                                int64_t value, bool carried)
{
    if (filter)
        filter->EnterAttributeName(name);
    if (carried)
        element.SetAttributeLong(name, value);
}

// The copy's root element, which always carries its own annotations.
bool IsCopyRoot(const xmlNode* element)
{
    return element && element->parent && element->parent->type == XML_DOCUMENT_NODE;
}

} // namespace

utfstring CValidator::MakeElementName(const OsString& name) const
{
    return OsToUtf8(MakeXmlName(m_elementPrefix + name));
}

CXmlElement CValidator::StartElement(const OsString& name, int line, int column, uint32_t elementCode,
                                     int spelling)
{
    return StartNamedElement(MakeElementName(name), line, column, elementCode, spelling);
}

CXmlElement CValidator::StartNamedElement(const utfstring& xmlName, int line, int column,
                                          uint32_t elementCode, int spelling)
{
    FlushText();
    CValidator& context = *m_context;
    context.m_currentLine = line;
    context.m_currentColumn = column;
    if (context.m_openElements >= kMaxOpenElements)
    {
        // Deeper elements are only counted.
        ++context.m_openElements;
        return {};
    }

    if (context.m_pageFilter)
        context.m_pageFilter->EnterElementName(xmlName);
    xmlDocPtr document = context.m_document.GetDoc();
    const CXmlElement created = CXmlElement::FromNode(CXmlNode(
        document
            ? xmlNewDocNode(document, nullptr, reinterpret_cast<const xmlChar*>(xmlName.c_str()), nullptr)
            : nullptr));
    const CXmlNode attached = context.m_currentNode.AppendChild(created);
    if (attached.IsEmpty())
    {
        if (created.GetElement())
            xmlFreeNode(created.GetElement());
        return {};
    }
    context.m_currentNode = attached;
    CXmlElement element = CXmlElement::FromNode(attached);
    context.PlaceElement(element, line, column);
    ++context.m_openElements;
    context.m_textAnalysis.StartElement(PackPosition(line, column, context.m_scriptedPassFlag), elementCode);
    context.OutputSpellingErrors(spelling);
    return element;
}

void CValidator::StartElement(const OsString& name, int line, int column)
{
    StartElement(name, line, column, 0, 0);
}

void CValidator::EndElement(int endLine, int endColumn, int spelling)
{
    FlushText();
    CValidator& context = *m_context;
    if (context.m_openElements > kMaxOpenElements)
    {
        --context.m_openElements;
        return;
    }
    // More closes than opens leave the count at 0.
    const int32_t remaining = context.m_openElements > 0 ? context.m_openElements - 1 : 0;
    const CXmlNode parent = context.m_currentNode.GetParent();
    if (parent.IsEmpty())
    {
        context.m_currentNode = CXmlNode();
        context.m_openElements = remaining;
        return;
    }

    const CTextAnalysis statistics = context.m_textAnalysis.EndElement();
    const CXmlElement element = CXmlElement::FromNode(context.m_currentNode);
    if (element.IsElement())
    {
        // The annotations only rules read go where the copy carries them
        // (the root always carries its own); the page filter names them as
        // ever, so that rules are filtered alike.
        const uint8_t annotations =
            IsCopyRoot(element.GetElement()) ? kAllCopyAnnotations : context.m_copyAnnotations;
        CPageFilter* filter = context.m_pageFilter.get();
        if (statistics.GetCharacterCount() > 0)
        {
            const bool longest = (annotations & kLongestRuns) != 0;
            SetFilteredNumberAttribute(filter, element, "qvx-longest-paragraph",
                                       statistics.GetLongestParagraph(), longest);
            SetFilteredNumberAttribute(filter, element, "qvx-longest-sentence",
                                       statistics.GetLongestSentence(), longest);
            SetFilteredNumberAttribute(filter, element, "qvx-longest-word", statistics.GetLongestWord(),
                                       longest);
            if (!statistics.GetClassNames().empty() && (annotations & kTextClasses))
                SetElementAttributeUtf8(element, L"qvx-text-classification", statistics.GetClassNames());
        }
        if (statistics.HasText())
        {
            if (filter)
                filter->EnterAttribute("qvx-text-type", {});
            if (annotations & kTextTypes)
                element.SetAttributeLong("qvx-text-type", statistics.GetTextType());
        }
        context.OutputSpellingErrors(spelling);
        if (context.m_pageFilter)
        {
            context.m_pageFilter->EnterAttributeName("qvx-endtag-line");
            context.m_pageFilter->EnterAttributeName("qvx-endtag-col");
        }
        if (annotations & kEndTagPositions)
        {
            element.SetAttributeLong("qvx-endtag-line", endLine);
            element.SetAttributeLong("qvx-endtag-col", endColumn);
        }
    }
    context.m_currentNode = parent;
    context.m_openElements = remaining;
}

void CValidator::EndCurrentElement(int spelling)
{
    EndElement(0, 0, spelling);
}

void CValidator::EndCurrentElement()
{
    EndElement(0, 0, 0);
}

void CValidator::SetAttribute(const OsString& name, const OsString& value)
{
    SetElementAttributeW(GetWritableElement(), name, value);
}

void CValidator::AppendText(const wchar_t* text)
{
    if (!text || !*text || m_context->m_openElements > kMaxOpenElements)
        return;
    m_pendingText += text;
}

void CValidator::AppendText(const OsString& text)
{
    AppendText(text.c_str());
}

void CValidator::SetAttributeLong(const char* name, int64_t value)
{
    const CXmlElement element = GetWritableElement();
    if (!element.IsElement())
        return;
    if (m_context->m_pageFilter)
        m_context->m_pageFilter->EnterAttributeName(name);
    element.SetAttributeLong(name, value);
}

void CValidator::SetPosition(int line, int column)
{
    CValidator& context = *m_context;
    context.m_currentLine = line;
    context.m_currentColumn = column;
    const CXmlElement element = CXmlElement::FromNode(context.m_currentNode);
    if (!element.IsElement())
        return;
    context.PlaceElement(element, line, column);
}

void CValidator::PlaceElement(const CXmlElement& element, int line, int column) const
{
    // The stamp is what the check reads (NodePosition.h); the attributes are
    // for the rules that read them, and the root always has its own.
    // Positions are not entered into the page filter.
    const xmlNodePtr node = element.GetElement();
    if (StampNodePosition(node, line, column) && !IsCopyRoot(node) && !(m_copyAnnotations & kPositions))
        return;
    element.SetAttributeLong("qvx-line", line);
    element.SetAttributeLong("qvx-col", column);
}

ScriptBehaviourState* CValidator::GetScriptState()
{
    return m_context->m_scriptState.get();
}

xmlNodePtr CValidator::GetCurrentNode()
{
    return m_context->m_currentNode.GetNode();
}

xmlDocPtr CValidator::GetXmlDoc()
{
    return m_context->m_document.GetDoc();
}
