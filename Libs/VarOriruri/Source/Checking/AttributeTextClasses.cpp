// The text classes of an HTML element's short attribute texts (alternative
// text, title, meta description, accessible name and description), and the
// script analysis of its inline event handlers on the way.
#include "Checking/HtmlValidator.h"
#include "Checking/TextAnalysis.h"
#include "Checking/XmlTreeWalk.h"
#include "Foundation/Text/TextConversion.h"
#include "FrontEnds/ScriptBehaviour.h"

#include <libxml/tree.h>

namespace
{

const OsString kClassPrefix = L"qvx-text-classification-";

// The kind of text an attribute holds; 0 for attributes not classified.
uint32_t AttributeTextKind(xmlNodePtr element, const OsString& name)
{
    if (name == L"alt")
        return TextKind::AltAttribute;
    if (name == L"acc-name" || name == L"acc-description")
        return TextKind::AccessibleName;
    if (name == L"title")
        return TextKind::TitleAttribute;
    if (name == L"content" && xmlStrcmp(element->name, reinterpret_cast<const xmlChar*>("meta")) == 0 &&
        GetNodeAttribute(element, "name") == "description")
        return TextKind::MetaDescription;
    return 0;
}

} // namespace

void CHtmlValidator::ClassifyTexts(const OsString& name, const OsString& text)
{
    const CXmlElement element = CXmlElement::FromNode(GetCurrentXmlNode());
    if (!element.IsElement() || text.empty())
        return;
    if (ScriptBehaviourState* state = GetScriptState())
        AnalyseHandlerAttribute(state, element.GetElement(), name, text);
    const uint32_t kind = AttributeTextKind(element.GetElement(), name);
    if (!kind)
        return;
    const uint64_t position = PackPosition(GetContextLine(), GetContextColumn(), GetScriptedPassFlag());
    // The analysis counts towards the page's texts whether or not the copy
    // carries the classes.
    const CTextAnalysis result = GetTextAnalysis().AnalyseAttribute(text, position, kind);
    if (!result.GetClassNames().empty() && (GetCopyAnnotations() & kTextClasses))
        SetElementAttributeUtf8(element, kClassPrefix + name, result.GetClassNames());
}

void CHtmlValidator::ClassifyAccessibleNames(xmlNodePtr root)
{
    // The names repeat the texts of their elements, which the page totals
    // already hold: they are classified apart from the totals, only for
    // copies that carry the classes.
    if (!(GetCopyAnnotations() & kTextClasses))
        return;
    const auto classify = [this](xmlNodePtr element, const char* attribute, const OsString& name)
    {
        const utfstring text = GetNodeAttribute(element, attribute);
        if (text.empty())
            return;
        CTextAnalysis apart;
        apart.SetDefaultLanguage(OsToUtf8(GetTextAnalysis().GetCurrentLanguage()));
        const CTextAnalysis result = apart.AnalyseText(Utf8ToOs(text), TextKind::AccessibleName);
        if (!result.GetClassNames().empty())
            SetElementAttributeUtf8(CXmlElement::FromNode(CXmlNode(element)), kClassPrefix + name,
                                    result.GetClassNames());
    };
    for (xmlNodePtr node = root; node;)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            classify(node, "qvx-acc-name", L"acc-name");
            classify(node, "qvx-acc-description", L"acc-description");
        }
        node = NextInDocumentOrder(node, root);
    }
}
