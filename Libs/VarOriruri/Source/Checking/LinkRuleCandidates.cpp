#include "Checking/LinkRuleCandidates.h"

#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XPathExpressionCache.h"
#include "Foundation/Xml/XmlErrorCapture.h"
#include "Settings/ParseLinkRule.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The functions a simple expression may call: they read their arguments
// (or the element) and give a text or a truth value, never a number, in
// steps that do not grow with the texts.
constexpr std::string_view kSimpleFunctions[] = {
    "not",  "contains", "starts-with",      "concat",          "normalize-space", "string", "boolean",
    "true", "false",    "substring-before", "substring-after", "local-name",      "name",
};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The end of the literal that starts at the index (after its closing
// quote); npos when it does not close.
size_t LiteralEnd(std::string_view text, size_t start)
{
    const size_t close = text.find(text[start], start + 1);
    return close == std::string_view::npos ? close : close + 1;
}

// The parts of the text between the '|' outside literals, brackets and
// parentheses; none when a literal does not close.
std::optional<std::vector<std::string_view>> SplitUnion(std::string_view text)
{
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == '\'' || c == '"')
        {
            i = LiteralEnd(text, i);
            if (i == std::string_view::npos)
                return std::nullopt;
            continue;
        }
        if (c == '[' || c == '(')
            ++depth;
        else if (c == ']' || c == ')')
            --depth;
        else if (c == '|' && depth == 0)
        {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    parts.push_back(text.substr(start));
    return parts;
}

unsigned long CountAttributes(xmlNodePtr element)
{
    unsigned long count = 0;
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        ++count;
    return count;
}

} // namespace

bool CLinkRuleCandidates::IsSimpleExpression(std::string_view text)
{
    // A small state machine over the tokens: an operand (literal, @name,
    // '.', a call or a parenthesis) and an operator ('=', '!=', "and",
    // "or", ',' inside a call) alternate.
    bool wantOperand = true;
    int depth = 0;
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (IsSpace(c))
        {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"' || c == '@' || c == '.')
        {
            if (!wantOperand)
                return false;
            if (c == '@')
            {
                ++i;
                if (i >= text.size() || !IsNameStart(text[i]))
                    return false;
                while (i < text.size() && IsNameChar(text[i]))
                    ++i;
            }
            else if (c == '.')
            {
                ++i;
                if (i < text.size() && (IsNameChar(text[i]) || text[i] == '/'))
                    return false;
            }
            else
            {
                i = LiteralEnd(text, i);
                if (i == std::string_view::npos)
                    return false;
            }
            wantOperand = false;
            continue;
        }
        if (c == '(')
        {
            if (!wantOperand)
                return false;
            ++depth;
            ++i;
            continue;
        }
        if (c == ')')
        {
            if (wantOperand || depth == 0)
                return false;
            --depth;
            ++i;
            continue;
        }
        if (c == ',' || c == '=' || c == '!')
        {
            if (wantOperand || (c == ',' && depth == 0))
                return false;
            if (c == '!')
            {
                if (i + 1 >= text.size() || text[i + 1] != '=')
                    return false;
                ++i;
            }
            ++i;
            wantOperand = true;
            continue;
        }
        if (!IsNameStart(c))
            return false;
        const size_t start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        const std::string_view name = text.substr(start, i - start);
        if (!wantOperand)
        {
            if (name != "and" && name != "or")
                return false;
            wantOperand = true;
            continue;
        }
        // A name where an operand goes must call a simple function.
        size_t open = i;
        while (open < text.size() && IsSpace(text[open]))
            ++open;
        if (open >= text.size() || text[open] != '(' ||
            std::find(std::begin(kSimpleFunctions), std::end(kSimpleFunctions), name) ==
                std::end(kSimpleFunctions))
            return false;
        i = open + 1;
        size_t next = i;
        while (next < text.size() && IsSpace(text[next]))
            ++next;
        if (next < text.size() && text[next] == ')')
        {
            // A call without arguments.
            i = next + 1;
            wantOperand = false;
            continue;
        }
        ++depth;
    }
    return !wantOperand && depth == 0;
}

std::optional<std::vector<CLinkRuleCandidates::CBranch>>
CLinkRuleCandidates::ParseNodePath(std::string_view nodePath)
{
    const std::optional<std::vector<std::string_view>> parts = SplitUnion(nodePath);
    if (!parts)
        return std::nullopt;
    std::vector<CBranch> branches;
    for (std::string_view part : *parts)
    {
        part = Trim(part);
        if (part.size() < 3 || part.substr(0, 2) != "//" || !IsNameStart(part[2]))
            return std::nullopt;
        size_t i = 2;
        while (i < part.size() && IsNameChar(part[i]))
            ++i;
        CBranch branch;
        branch.m_name = utfstring(part.substr(2, i - 2));
        utfstring test = "self::" + branch.m_name;
        while (i < part.size())
        {
            if (IsSpace(part[i]))
            {
                ++i;
                continue;
            }
            if (part[i] != '[')
                return std::nullopt;
            // The predicate ends at the first ']' outside literals: a simple
            // expression has no brackets of its own.
            size_t close = i + 1;
            while (close < part.size() && part[close] != ']')
            {
                if (part[close] == '\'' || part[close] == '"')
                {
                    close = LiteralEnd(part, close);
                    if (close == std::string_view::npos)
                        return std::nullopt;
                    continue;
                }
                ++close;
            }
            if (close >= part.size())
                return std::nullopt;
            const std::string_view predicate = part.substr(i + 1, close - i - 1);
            if (!IsSimpleExpression(predicate))
                return std::nullopt;
            test += '[';
            test += predicate;
            test += ']';
            branch.m_predicateChars += predicate.size();
            i = close + 1;
        }
        // An element is tested against the one branch of its name.
        if (std::any_of(branches.begin(), branches.end(),
                        [&branch](const CBranch& other) { return other.m_name == branch.m_name; }))
            return std::nullopt;
        branch.m_selfTest = Utf8ToOs(test);
        branches.push_back(std::move(branch));
    }
    return branches;
}

double CLinkRuleCandidates::SimpleSteps(size_t expressionChars, unsigned long attributes)
{
    // Each step of a simple expression is at least one character of it and
    // runs once, an attribute step visiting the element's attributes (one
    // more than counted: a link's element gets its target's page id).
    return 8.0 + 2.0 * static_cast<double>(expressionChars) * (attributes + 3.0);
}

double CLinkRuleCandidates::SelectionSteps(size_t branches, unsigned long candidates, double walkSteps,
                                           const CShape& shape)
{
    // Through XPath each branch visits every node (the descendants, then
    // each as a child) and runs the predicates on the elements of its name,
    // as the walk's tests run them once, with steps of their own around.
    return branches * 8.0 * (shape.m_nodes + 2.0) + 64.0 * candidates + 2.0 * walkSteps;
}

double CLinkRuleCandidates::NameSteps(const CShape& shape)
{
    // ComputeAccessibleName's three expressions: the element's role, the
    // children of the list item two lists up, and the cell headers of the
    // table cells among the ancestors.
    return 3 * 64.0 + 4.0 * (shape.m_mostAttributes + 3.0) + 16.0 * (shape.m_mostChildren + 2.0) +
           4.0 * (shape.m_deepest + 2.0) * (shape.m_mostCellAttributes + 3.0);
}

void CLinkRuleCandidates::Register(const CParseLinkRule& rule)
{
    for (const CPlan& plan : m_plans)
        if (plan.m_rule == &rule)
            return;
    CPlan plan;
    plan.m_rule = &rule;
    bool simple = IsSimpleExpression(rule.m_valueExpr);
    for (const auto& [name, expression] : rule.m_contexts)
        simple = simple && IsSimpleExpression(expression);
    if (simple && !rule.m_parseInline)
        plan.m_branches = ParseNodePath(rule.m_nodePath);
    if (plan.m_branches)
        for (const CBranch& branch : *plan.m_branches)
            if (!Find(branch.m_name))
            {
                m_named.push_back({branch.m_name, {}});
                m_walked = false;
            }
    m_plans.push_back(std::move(plan));
}

const std::vector<xmlNodePtr>* CLinkRuleCandidates::Find(std::string_view name) const
{
    for (const CNamed& named : m_named)
        if (named.m_name == name)
            return &named.m_elements;
    return nullptr;
}

void CLinkRuleCandidates::Walk()
{
    m_walked = true;
    m_shape = CShape();
    m_unusual = false;
    for (CNamed& named : m_named)
        named.m_elements.clear();
    if (!m_document)
        return;
    // Depth-first in document order, without recursion, as XPath's
    // descendant axis goes: document type nodes are passed over, and a node
    // XPath would treat otherwise (an entity reference, an XInclude mark)
    // leaves every rule to XPath.
    std::vector<unsigned long> children{0};
    size_t depth = 0;
    m_shape.m_nodes = 1;
    xmlNodePtr node = m_document->children;
    while (node)
    {
        bool descend = false;
        switch (node->type)
        {
        case XML_DTD_NODE:
            break;
        case XML_ELEMENT_NODE:
        {
            ++m_shape.m_nodes;
            ++children[depth];
            m_shape.m_deepest = std::max<unsigned long>(m_shape.m_deepest, depth + 1);
            const char* name = reinterpret_cast<const char*>(node->name);
            for (CNamed& named : m_named)
                if (name && named.m_name[0] == name[0] && std::strcmp(named.m_name.c_str(), name) == 0)
                {
                    named.m_elements.push_back(node);
                    break;
                }
            // The attributes of the table cells a link's name reads (the
            // candidates' are counted as they are tested).
            if (name && std::strcmp(name, "td") == 0)
                m_shape.m_mostCellAttributes = std::max(m_shape.m_mostCellAttributes, CountAttributes(node));
            descend = node->children != nullptr;
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            ++m_shape.m_nodes;
            ++children[depth];
            break;
        default:
            m_unusual = true;
            return;
        }
        if (descend)
        {
            node = node->children;
            ++depth;
            if (children.size() <= depth)
                children.push_back(0);
            children[depth] = 0;
            continue;
        }
        while (node && !node->next)
        {
            m_shape.m_mostChildren = std::max(m_shape.m_mostChildren, children[depth]);
            node = node->parent;
            if (!node || node == reinterpret_cast<xmlNodePtr>(m_document) || depth == 0)
            {
                node = nullptr;
                break;
            }
            --depth;
        }
        if (node)
            node = node->next;
    }
    m_shape.m_mostChildren = std::max(m_shape.m_mostChildren, children[0]);
}

std::optional<std::vector<xmlNodePtr>> CLinkRuleCandidates::Select(const CParseLinkRule& rule,
                                                                   xmlXPathContextPtr context,
                                                                   CXPathExpressionCache& compiled)
{
    if (!context || !m_document)
        return std::nullopt;
    Register(rule);
    const auto plan = std::find_if(m_plans.begin(), m_plans.end(),
                                   [&rule](const CPlan& each) { return each.m_rule == &rule; });
    if (!plan->m_branches)
        return std::nullopt;
    if (!m_walked)
        Walk();
    if (m_unusual)
        return std::nullopt;
    const std::vector<CBranch>& branches = *plan->m_branches;

    // The elements of the branches' names, merged in document order.
    std::vector<std::string_view> names;
    for (const CBranch& branch : branches)
        if (std::find(names.begin(), names.end(), branch.m_name) == names.end())
            names.push_back(branch.m_name);
    std::vector<xmlNodePtr> candidates;
    for (const std::string_view name : names)
    {
        const std::vector<xmlNodePtr>* elements = Find(name);
        if (!elements)
            return std::nullopt;
        candidates.insert(candidates.end(), elements->begin(), elements->end());
    }
    if (names.size() > 1)
        std::sort(candidates.begin(), candidates.end(),
                  [](xmlNodePtr a, xmlNodePtr b) { return xmlXPathCmpNodes(a, b) > 0; });

    // As an XPath selection of the document leaves the context.
    const auto leave = [this, context]
    {
        context->node = reinterpret_cast<xmlNodePtr>(m_document);
        context->depth = 0;
    };
    const unsigned long stepsBefore = context->opCount;
    if (context->opLimit != 0 && stepsBefore >= context->opLimit)
        return std::nullopt;
    m_shape.m_mostAttributes = 0;
    std::vector<xmlNodePtr> selected;
    const CXmlErrorCapture quiet;
    for (xmlNodePtr element : candidates)
        for (const CBranch& branch : branches)
        {
            if (std::strcmp(branch.m_name.c_str(), reinterpret_cast<const char*>(element->name)) != 0)
                continue;
            context->node = element;
            context->depth = 0;
            const int matches = xmlXPathCompiledEvalToBoolean(compiled.Get(branch.m_selfTest), context);
            if (matches < 0)
            {
                // XPath selects as it always did, from the same count.
                context->opCount = stepsBefore;
                leave();
                return std::nullopt;
            }
            m_shape.m_mostAttributes = std::max(m_shape.m_mostAttributes, CountAttributes(element));
            if (matches > 0)
                selected.push_back(element);
            break;
        }
    leave();

    // Neither way of selecting may come near the budget, with the values and
    // names of every element found.
    if (context->opLimit != 0)
    {
        double perLink = NameSteps(m_shape) + SimpleSteps(rule.m_valueExpr.size(), m_shape.m_mostAttributes);
        for (const auto& [name, expression] : rule.m_contexts)
            perLink += SimpleSteps(expression.size(), m_shape.m_mostAttributes);
        const double walkSteps = static_cast<double>(context->opCount - stepsBefore);
        const double bound = SelectionSteps(branches.size(), candidates.size(), walkSteps, m_shape) +
                             walkSteps + static_cast<double>(selected.size()) * perLink;
        if (bound > static_cast<double>(context->opLimit - stepsBefore) / 2.0)
        {
            context->opCount = stepsBefore;
            return std::nullopt;
        }
    }
    return selected;
}
