// Link labels and menus: a hyperlink's accessible name becomes its label,
// links of one page with the same label that lead to different pages are
// marked, and the links between a nested menu item's page and its parent
// item's page are marked as the menu's tree.
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/LinkText.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlNodeList.h"
#include "WebAccess/Url/UrlParser.h"

#include <libxml/tree.h>

#include <memory>
#include <optional>

namespace
{

// Two links lead to other hosts when their targets lie on different sites
// and the host parts of their addresses differ.
bool OnOtherHosts(const CLink& first, const CLink& second)
{
    if (first.m_target->m_site == second.m_target->m_site)
        return false;
    return first.GetHost() != second.GetHost();
}

// An element named so with no namespace, as an XPath name test without a
// prefix reads it.
bool IsNamed(const xmlNode* node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && !node->ns &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// The element's attribute of that name with no namespace (XPath's @name).
std::optional<utfstring> AttributeOf(xmlNode* element, const char* name)
{
    xmlChar* value = xmlGetNoNsProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return std::nullopt;
    utfstring text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// parent::li/parent::ul/parent::li/*[not(self::ul)], its first node: the
// first child element other than a ul of the menu item whose sub-list holds
// the link's item.
xmlNode* ParentItemLabel(const xmlNode* element)
{
    const xmlNode* item = element->parent;
    if (!IsNamed(item, "li") || !IsNamed(item->parent, "ul") || !IsNamed(item->parent->parent, "li"))
        return nullptr;
    for (xmlNode* child = item->parent->parent->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && !IsNamed(child, "ul"))
            return child;
    return nullptr;
}

// ancestor::td/@qvx-acc-cell-headers, its first node in document order:
// that of the outermost table cell around the element that has one.
std::optional<utfstring> CellHeaders(const xmlNode* element)
{
    std::optional<utfstring> outermost;
    for (xmlNode* up = element->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent)
        if (IsNamed(up, "td"))
            if (std::optional<utfstring> headers = AttributeOf(up, "qvx-acc-cell-headers"))
                outermost = std::move(headers);
    return outermost;
}

} // namespace

void CValidator::ComputeAccessibleName(const CXmlNode& element, CLink* link)
{
    // Only an element whose role is a link has a label (self::*[@qvx-acc-role='link']).
    xmlNode* const node = element.GetNode();
    if (!link || !node || node->type != XML_ELEMENT_NODE || AttributeOf(node, "qvx-acc-role") != "link")
        return;
    const CXmlNode parent = element.GetParent();
    uint64_t hash = 0;
    std::map<xmlNodePtr, uint64_t>& cache = GetContextHashCache();
    if (const auto found = cache.find(parent.GetNode()); found != cache.end())
        hash = found->second;
    else
    {
        utfstring text = parent.IsEmpty() ? utfstring() : parent.GetText();
        if (xmlNode* const item = ParentItemLabel(node))
            text += " " + CXmlNode(item).GetText();
        hash = HashText(text);
        cache.emplace(parent.GetNode(), hash);
    }
    const CXmlElement self = CXmlElement::FromNode(element);
    utfstring description;
    if (self.GetAttribute(L"qvx-acc-description", description))
        hash = HashTextContinue(hash, description);
    if (const std::optional<utfstring> headers = CellHeaders(node))
        hash = HashTextContinue(hash, *headers);
    utfstring name;
    if (!self.GetAttribute(L"qvx-acc-name", name) || name.empty())
        return;

    CCriticalSectionLock hold(g_theWeb.GetLock());
    if (link->m_target)
        SetElementAttributeLong(self, L"qvx-href-pageid", link->m_target->m_id);
    std::map<utfstring, CLink*>& labels = GetLabelMap();
    const auto found = labels.find(name);
    if (found == labels.end())
    {
        CLink::SetPooled(link->m_label, name);
        link->m_contextHash = static_cast<uint32_t>(hash);
        labels.emplace(name, link);
        return;
    }
    CLink* first = found->second;
    if (!link->m_target || !first->m_target || first->m_target == link->m_target)
        return;
    if (first->m_target->HasContentHash() && link->m_target->HasContentHash() &&
        first->m_target->HasSameContent(*link->m_target))
        return;
    CLink::SetPooled(link->m_label, name);
    link->m_contextHash = static_cast<uint32_t>(hash);
    if (OnOtherHosts(*first, *link))
        for (CLink* marked : {first, link})
        {
            marked->SetFlag(CLink::flagSameLabel, false);
            marked->SetFlag(CLink::flagDupeLabel, true);
        }
    else
        for (CLink* marked : {first, link})
            if (!marked->HasFlag(CLink::flagDupeLabel))
                marked->SetFlag(CLink::flagSameLabel, true);
    if (first->m_contextHash == link->m_contextHash)
    {
        first->SetFlag(CLink::flagDupeContext, true);
        link->SetFlag(CLink::flagDupeContext, true);
    }
}

void CValidator::CheckMenuStructure()
{
    CPage* page = m_context->m_page;
    if (!page || !page->m_link)
        return;
    const CXmlNodeList items = m_document.SelectNodes(L"//ul/li/ul/li/a[@href]");
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const CXmlNode item = items.GetItem(i);
        const OsString href = item.GetValue(L"@href", L"");
        const OsString parentAddress = item.GetValue(L"ancestor::ul/preceding-sibling::a/@href", L"");
        if (href.empty() || parentAddress.empty())
            continue;
        const std::unique_ptr<CLink> own = std::make_unique<CLink>(page, href.c_str(), CLink::typeLink);
        const std::unique_ptr<CLink> parentLink =
            std::make_unique<CLink>(page, parentAddress.c_str(), CLink::typeLink);
        if (!own->IsSameUrl(*page->m_link))
            continue;
        CPage* parentPage = g_theWeb.FindPage(*parentLink);
        if (!parentPage || parentPage == page)
            continue;
        {
            CCriticalSectionLock hold(g_theWeb.GetLock());
            for (CLink* in : page->m_linksIn)
                if (in && in->m_source == parentPage)
                    in->SetFlag(CLink::flagMenu, true);
        }
        CCriticalSectionLock hold(g_theWeb.GetLock());
        for (CLink* out : parentPage->m_linksOut)
            if (out && out->m_target == page)
                out->SetFlag(CLink::flagMenu, true);
    }
}
