/*
 * Computes the role and accessible name of elements in a libxml2 tree, and writes them back as
 * attributes. A CNameComputer indexes the tree's ids once, then names one element at a time:
 * Compute tries the sources of a name in order of precedence and calls itself through ContentOf
 * for children and through Labels for label elements. The text is gathered raw, with surplus
 * spaces, and Name collapses it at the end. One computer serves a whole page in
 * AnnotateAccessibleNames, so the indexes and the page's visit budget are shared by its names. The
 * index holds plain node pointers, so no node may be freed while a computer is in use.
 */
#include "Checking/AccessibleNames.h"

#include "Checking/AttributeValues.h"
#include "Checking/HtmlElementClass.h"
#include "Checking/TableCellHeaders.h"
#include "Checking/XmlTreeWalk.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

// Nodes one name may visit; a page can nest a great deal under one link.
constexpr size_t kMaxVisits = 20000;
// Elements a name may descend through (the copy holds at most 500 open
// elements; a tree from elsewhere may be deeper).
constexpr int kMaxDepth = 600;
// Nodes the names of one page may visit together.
constexpr size_t kMaxPageVisits = 5000000;

// Accepts null, so callers can pass a parent or sibling pointer unchecked; the document node above
// the root element also fails the test, which ends upward walks.
bool IsElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

// The view points into the node's own name and is valid only as long as that is. The node must be
// a non-null element; callers test with IsElement first.
std::string_view NameOf(xmlNodePtr element)
{
    return reinterpret_cast<const char*>(element->name);
}

// Tells an empty attribute from an absent one, which matters for alt, value and hidden, where
// presence alone decides.
bool HasAttribute(xmlNodePtr element, const char* name)
{
    return xmlHasProp(element, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// White space collapsed to single spaces, none at either end.
utfstring Collapse(std::string_view text)
{
    utfstring out;
    bool space = false;
    for (const char c : text)
    {
        if (IsSpace(c))
        {
            // A run of white space is only remembered here and written before the next other
            // character, so a trailing run is dropped; at the start out is still empty, so a
            // leading run is too. " a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Takes its argument by value, so the caller's string is unchanged. Letters outside ASCII keep
// their case.
utfstring Lower(utfstring text)
{
    LowerAscii(text);
    return text;
}

// The roles whose name may come from the element's content.
bool NamedFromContent(std::string_view role)
{
    static const std::unordered_set<std::string_view> roles{
        "button", "cell",      "checkbox",         "columnheader",  "gridcell", "heading",
        "link",   "menuitem",  "menuitemcheckbox", "menuitemradio", "option",   "radio",
        "row",    "rowheader", "switch",           "tab",           "tooltip",  "treeitem"};
    return roles.count(role) != 0;
}

// Holds the state of the recursion as well as the indexes, so one object can work on one name at a
// time.
class CNameComputer
{
public:
    explicit CNameComputer(xmlNodePtr root) { IndexIds(root); }

    utfstring Name(xmlNodePtr element)
    {
        // Tested before a name is begun, so the name that crosses the page's limit is still
        // completed as far as its own limit allows; the names after it are empty.
        if (m_pageVisits > kMaxPageVisits)
            return {};
        // The visit count and the path start afresh for each name. m_depth needs no reset, as each
        // Compute that raises it lowers it again on leaving.
        m_visits = 0;
        m_visiting.clear();
        utfstring name = Collapse(Compute(element, false, false));
        m_pageVisits += m_visits;
        if (name.size() > kMaxNameBytes)
            name.resize(kMaxNameBytes);
        return name;
    }

private:
    // The walk is in document order and emplace keeps an existing entry, so the first element with
    // a duplicated id wins. Past 100,000 ids further ones are not indexed, and references to them
    // find nothing.
    void IndexIds(xmlNodePtr root)
    {
        for (xmlNodePtr node = root; node;)
        {
            if (IsElement(node) && m_ids.size() < 100000)
            {
                const utfstring id = GetNodeAttribute(node, "id");
                if (!id.empty())
                    m_ids.emplace(id, node);
            }
            node = Next(node, root, true);
        }
    }

    // Document order below the root, skipping the children when asked not to
    // descend.
    static xmlNodePtr Next(xmlNodePtr node, xmlNodePtr root, bool descend)
    {
        // Only an element's children are followed: those of an entity reference node belong to the
        // entity's declaration, not to this tree.
        if (descend && node->children && IsElement(node))
            return node->children;
        // Climbs until an ancestor has a next sibling. Stopping at the root keeps the walk from
        // going on to the root's own siblings, and a root without children ends it at once.
        while (node && node != root)
        {
            if (node->next)
                return node->next;
            node = node->parent;
        }
        return nullptr;
    }

    // Looks at the element's own attributes, not at its ancestors or at style sheets. The presence
    // of hidden is enough, whatever its value; white space is removed from the style so that
    // "display : none" matches as well.
    static bool IsHidden(xmlNodePtr element)
    {
        if (HasAttribute(element, "hidden") || Lower(GetNodeAttribute(element, "aria-hidden")) == "true")
            return true;
        utfstring style = Lower(GetNodeAttribute(element, "style"));
        std::erase_if(style, IsSpace);
        return style.find("display:none") != utfstring::npos ||
               style.find("visibility:hidden") != utfstring::npos;
    }

    // Joins the texts of the labels of a control. The control is on the visiting path while its
    // labels are computed, so a label around it does not take in the control's own value or
    // content.
    utfstring Labels(xmlNodePtr element)
    {
        utfstring text;
        const utfstring id = GetNodeAttribute(element, "id");
        // Labels that name the control by id, then the label around it.
        if (!id.empty())
        {
            // Labels are indexed when the first control with an id asks for them, from the
            // document's root element, so a page without such controls is spared the second walk.
            if (!m_labelsIndexed)
                IndexLabels(element->doc ? xmlDocGetRootElement(element->doc) : nullptr);
            const auto range = m_labels.equal_range(id);
            for (auto it = range.first; it != range.second; ++it)
                text += " " + Compute(it->second, true, false);
        }
        // The nearest label around the control ends the search; labels further out are not read.
        for (xmlNodePtr up = element->parent; IsElement(up); up = up->parent)
            if (NameOf(up) == "label")
            {
                text += " " + Compute(up, true, false);
                break;
            }
        return text;
    }

    void IndexLabels(xmlNodePtr root)
    {
        // Set before the walk, so that it is not repeated when the root is null or the page has no
        // labels.
        m_labelsIndexed = true;
        for (xmlNodePtr node = root; node; node = Next(node, root, true))
            if (IsElement(node) && NameOf(node) == "label" && m_labels.size() < 100000)
            {
                const utfstring target = GetNodeAttribute(node, "for");
                if (!target.empty())
                    m_labels.emplace(target, node);
            }
    }

    // Steps 2A to 2I of the computation for one node; inContent is set
    // while the content of another element is being named.
    utfstring Compute(xmlNodePtr node, bool inContent, bool referenced)
    {
        // Reaching a limit shortens the name and does not fail it: this node gives nothing, and
        // the text its callers have gathered stays.
        if (++m_visits > kMaxVisits || !node || m_depth >= kMaxDepth)
            return {};
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return node->content ? utfstring(reinterpret_cast<const char*>(node->content)) : utfstring();
        if (!IsElement(node))
            return {};
        const std::string_view name = NameOf(node);
        // These elements give no text to a name. As title is among them, the svg case below reads
        // its title through ContentOf directly.
        if (name.starts_with("qvx-") || name == "script" || name == "style" || name == "title" ||
            name == "head" || name == "template")
            return {};
        // A node reached by aria-labelledby counts even when hidden. Its children are computed
        // with referenced unset, so those hidden themselves are still left out.
        if (!referenced && IsHidden(node))
            return {};
        // A node named already on this path is not named again (loops of
        // aria-labelledby references).
        if (!m_visiting.insert(node).second)
            return {};
        ++m_depth;
        // Takes the node off the path at whichever return follows. The path holds open nodes only,
        // so a node may be used again later in the same name, for example by two separate
        // references.
        struct Leave
        {
            std::unordered_set<xmlNodePtr>& set;
            xmlNodePtr node;
            int& depth;
            ~Leave()
            {
                set.erase(node);
                --depth;
            }
        } leave{m_visiting, node, m_depth};

        // A referenced node does not follow its own aria-labelledby: if A refers to B and B to C,
        // A gets B's own text. When the ids are unknown or their texts blank, the next source is
        // tried.
        if (!referenced)
        {
            const std::vector<utfstring> ids = SplitOnWhiteSpace(GetNodeAttribute(node, "aria-labelledby"));
            utfstring joined;
            for (const utfstring& id : ids)
                if (const auto found = m_ids.find(id); found != m_ids.end())
                    joined += " " + Compute(found->second, true, true);
            if (!Collapse(joined).empty())
                return joined;
        }
        if (const utfstring label = GetNodeAttribute(node, "aria-label"); !Collapse(label).empty())
            return label;
        const utfstring role = Lower(GetNodeAttribute(node, "role"));
        const utfstring type = Lower(GetNodeAttribute(node, "type"));
        // An element with no role of its own passes its content on to the name around it, but has
        // no name when asked for directly.
        if (role == "presentation" || role == "none")
            return inContent ? ContentOf(node) : utfstring();
        if (name == "img" || name == "area" || (name == "input" && type == "image"))
        {
            // An alt that is present decides, even when empty; without one the later sources, such
            // as title, are tried.
            if (HasAttribute(node, "alt"))
                return GetNodeAttribute(node, "alt");
        }
        else if (name == "input" && (type == "submit" || type == "reset" || type == "button"))
        {
            if (HasAttribute(node, "value"))
                return GetNodeAttribute(node, "value");
            // Submit and reset without a value get a fixed English name; a plain button goes on to
            // the title.
            if (type != "button")
                return type == "submit" ? "Submit" : "Reset";
        }
        else if (name == "input" || name == "select" || name == "textarea" || name == "meter" ||
                 name == "progress" || name == "output")
        {
            // Inside other content an input stands for its value, and this returns even when that
            // is empty, so its labels, title and placeholder are not tried there.
            if (inContent && name == "input")
                return GetNodeAttribute(node, "value");
            if (const utfstring labels = Labels(node); !Collapse(labels).empty())
                return labels;
        }
        else if (name == "fieldset" || name == "figure" || name == "table")
        {
            const std::string_view caption = name == "fieldset" ? "legend"
                                             : name == "figure" ? "figcaption"
                                                                : "caption";
            // Looks at direct children only, and passes over a caption whose text is blank in
            // favour of a later one.
            for (xmlNodePtr child = node->children; child; child = child->next)
                if (IsElement(child) && NameOf(child) == caption)
                    if (const utfstring text = Compute(child, true, false); !Collapse(text).empty())
                        return text;
        }
        else if (name == "svg")
        {
            for (xmlNodePtr child = node->children; child; child = child->next)
                if (IsElement(child) && NameOf(child) == "title")
                    return ContentOf(child);
        }
        else if (name == "button")
        {
            if (const utfstring labels = Labels(node); !Collapse(labels).empty())
                return labels;
        }
        // Content names an element when it is part of another name or its role allows it. A div
        // asked for directly skips this and can still be named by its title.
        const utfstring ownRole = role.empty() ? GetImplicitRole(node) : role;
        if (inContent || referenced || NamedFromContent(ownRole))
            if (const utfstring content = ContentOf(node); !Collapse(content).empty())
                return content;
        if (const utfstring title = GetNodeAttribute(node, "title"); !Collapse(title).empty())
            return title;
        if (name == "input" || name == "textarea")
            return GetNodeAttribute(node, "placeholder");
        return {};
    }

    // Joins the names of the children, each computed as content, so nested controls, images and
    // labelled elements contribute by their own rules.
    utfstring ContentOf(xmlNodePtr element)
    {
        utfstring text;
        for (xmlNodePtr child = element->children; child && m_visits <= kMaxVisits; child = child->next)
        {
            const bool block = IsElement(child) &&
                               ClassifyHtmlElement(NameOf(child)) != HtmlElementClass::Inline &&
                               ClassifyHtmlElement(NameOf(child)) != HtmlElementClass::Link;
            const utfstring part = Compute(child, true, false);
            // Spaces around a block keep its words apart from its neighbours': two paragraphs "a"
            // and "b" give "a b" once collapsed, while inline "a" followed by "b" gives "ab".
            if (block)
                text += " " + part + " ";
            else
                text += part;
            // The text is still uncollapsed, so four times the final limit, 4,096 bytes, is
            // gathered to leave room for white space that will go.
            if (text.size() > 4 * kMaxNameBytes)
                break;
        }
        return text;
    }

    std::unordered_map<utfstring, xmlNodePtr> m_ids;
    std::unordered_multimap<utfstring, xmlNodePtr> m_labels;
    bool m_labelsIndexed = false;
    std::unordered_set<xmlNodePtr> m_visiting;
    size_t m_visits = 0;
    size_t m_pageVisits = 0;
    int m_depth = 0;
};

} // namespace

// Expects lower-case element names, as the comparisons are exact. An a or area without href falls
// through to no role.
utfstring GetImplicitRole(xmlNodePtr element)
{
    if (!IsElement(element))
        return {};
    const std::string_view name = NameOf(element);
    if ((name == "a" || name == "area") && HasAttribute(element, "href"))
        return "link";
    if (name == "button")
        return "button";
    if (name == "input")
    {
        const utfstring type = Lower(GetNodeAttribute(element, "type"));
        if (type == "button" || type == "submit" || type == "reset" || type == "image")
            return "button";
        if (type == "checkbox" || type == "radio")
            return type;
        if (type == "range")
            return "slider";
        if (type == "number")
            return "spinbutton";
        if (type == "search")
            return "searchbox";
        // These types have no role here; a missing or unknown type goes on to textbox.
        if (type == "hidden" || type == "file" || type == "color" || type == "date")
            return {};
        return "textbox";
    }
    if (name == "textarea")
        return "textbox";
    if (name == "select")
    {
        const utfstring size = GetNodeAttribute(element, "size");
        // A size that is not a number reads as 0, so it gives a combobox, as size 1 does.
        return HasAttribute(element, "multiple") || (!size.empty() && std::atoi(size.c_str()) > 1)
                   ? "listbox"
                   : "combobox";
    }
    // An empty alt marks the image as decoration; a missing one leaves it an img, so its lack of a
    // name can be seen.
    if (name == "img")
        return HasAttribute(element, "alt") && GetNodeAttribute(element, "alt").empty() ? "presentation"
                                                                                        : "img";
    // The digit test keeps out other two-letter names beginning with h, such as hr.
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')
        return "heading";
    // Elements whose role does not depend on their attributes.
    static const std::unordered_map<std::string_view, const char*> kFixedRoles{
        {"th", "columnheader"}, {"td", "cell"},       {"option", "option"}, {"nav", "navigation"},
        {"main", "main"},       {"dialog", "dialog"}, {"table", "table"},   {"fieldset", "group"},
        {"figure", "figure"},   {"iframe", "iframe"}, {"frame", "frame"},
    };
    if (const auto found = kFixedRoles.find(name); found != kFixedRoles.end())
        return found->second;
    return {};
}

// Indexes the whole document for a single name, which is costly in a loop; AnnotateAccessibleNames
// shares one computer instead. An element without a document is its own root, and null gives an
// empty name.
utfstring ComputeElementName(xmlNodePtr element)
{
    xmlNodePtr root = element && element->doc ? xmlDocGetRootElement(element->doc) : element;
    CNameComputer computer(root);
    return computer.Name(element);
}

void AnnotateAccessibleNames(xmlNodePtr root)
{
    if (!root)
        return;
    CNameComputer computer(root);
    for (xmlNodePtr node = root->children; node;)
    {
        if (IsElement(node) && !NameOf(node).starts_with("qvx-"))
        {
            // Of several roles the first counts: "Button link" gives button. The implicit role is
            // used when the attribute is missing or blank.
            const std::vector<utfstring> given = SplitOnWhiteSpace(Lower(GetNodeAttribute(node, "role")));
            const utfstring role = given.empty() ? GetImplicitRole(node) : given.front();
            if (!role.empty() && role != "presentation" && role != "none")
            {
                // The name is written even when empty, so an annotated element has both
                // attributes. Setting attributes leaves the nodes in place, so the walk and the id
                // index stay valid.
                const utfstring name = computer.Name(node);
                xmlSetProp(node, reinterpret_cast<const xmlChar*>("qvx-acc-role"),
                           reinterpret_cast<const xmlChar*>(role.c_str()));
                xmlSetProp(node, reinterpret_cast<const xmlChar*>("qvx-acc-name"),
                           reinterpret_cast<const xmlChar*>(name.c_str()));
                // Collapsed like the name, so that a title which supplied the name compares equal
                // and is not repeated as the description.
                const utfstring title = Collapse(GetNodeAttribute(node, "title"));
                if (!title.empty() && title != name)
                    xmlSetProp(node, reinterpret_cast<const xmlChar*>("qvx-acc-description"),
                               reinterpret_cast<const xmlChar*>(title.c_str()));
            }
        }
        node = NextInDocumentOrder(node, root);
    }
    // The header cells' names come from the same computer, and so draw on what is left of the
    // page's visit budget.
    AnnotateCellHeaders(
        root, [&computer](xmlNodePtr cell) { return computer.Name(cell); }, kMaxNameBytes);
}
