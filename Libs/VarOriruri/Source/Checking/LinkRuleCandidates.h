#pragma once
// The elements the link rules select on a page's copy, found in one walk
// over the copy rather than one XPath walk a rule.
//
// A node path of the form "//name[p]...[p] | //name[p]..." selects the
// elements of those names (without a namespace) whose predicates hold, in
// document order. When every predicate is a simple expression (attribute
// values, text literals and string or boolean functions of them: no
// numbers, so no position, and no paths, so nothing but the element and its
// attributes is read), the element belongs to the result exactly when
// "self::name[p]...[p]" selects it. So the walk files the elements by name
// once, and a rule tests only the elements of its names, at the time the
// rule runs (what the rules before it wrote is seen as before).
//
// A rule's XPath steps count towards its step budget, and the values and
// names evaluated for its links after the selection count too; the two ways
// of selecting take different numbers of steps. A rule takes the walk only
// when a bound of every step both ways could take stays under half its
// budget, so that neither comes near it and the links found are the same.
// Rules that parse resources inline change the copy: they select through
// XPath, and the walk is made again after them.
#include "Platform/StringTypes.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <optional>
#include <string_view>
#include <vector>

class CParseLinkRule;
class CXPathExpressionCache;

class CLinkRuleCandidates
{
public:
    // One "//name[p]...[p]" of a node path (each of another name): the name
    // and the test of one element, "self::name[p]...[p]".
    struct CBranch
    {
        utfstring m_name;
        OsString m_selfTest;
        // The characters of the predicates (a bound of their steps).
        size_t m_predicateChars = 0;
    };

    // What the walk found besides the elements: the sizes the step bounds
    // read.
    struct CShape
    {
        unsigned long m_nodes = 0;
        // Of the last rule's candidates, and of the table cells.
        unsigned long m_mostAttributes = 0;
        unsigned long m_mostCellAttributes = 0;
        unsigned long m_mostChildren = 0;
        unsigned long m_deepest = 0;
    };

    explicit CLinkRuleCandidates(xmlDocPtr document) : m_document(document) {}
    CLinkRuleCandidates(const CLinkRuleCandidates&) = delete;
    CLinkRuleCandidates& operator=(const CLinkRuleCandidates&) = delete;

    // Reads the rule's node path and expressions; done for every rule before
    // the first Select, so that one walk files the elements of all of them.
    void Register(const CParseLinkRule& rule);

    // The node path's branches when it has the form the walk answers.
    static std::optional<std::vector<CBranch>> ParseNodePath(std::string_view nodePath);
    // Whether the expression reads only the element's attributes, its text
    // and literals through the string and boolean functions, and yields no
    // number.
    static bool IsSimpleExpression(std::string_view expression);

    // A bound of the steps libxml2 counts for one evaluation of a simple
    // expression at an element with the attributes.
    static double SimpleSteps(size_t expressionChars, unsigned long attributes);
    // A bound of the steps of selecting the branches through XPath, given
    // the steps the walk's tests of the candidates took.
    static double SelectionSteps(size_t branches, unsigned long candidates, double walkSteps,
                                 const CShape& shape);
    // A bound of the steps a found link's name takes (ComputeAccessibleName).
    static double NameSteps(const CShape& shape);

    // The elements the rule selects, in document order, through the walk;
    // none when the rule selects through XPath (then the caller does).
    // Evaluates on the document's context, within its budget.
    std::optional<std::vector<xmlNodePtr>> Select(const CParseLinkRule& rule, xmlXPathContextPtr context,
                                                  CXPathExpressionCache& compiled);
    // The copy changed: the next Select walks it again.
    void Invalidate() { m_walked = false; }

    const CShape& GetShape() const { return m_shape; }

private:
    struct CNamed
    {
        utfstring m_name;
        std::vector<xmlNodePtr> m_elements;
    };
    // How a registered rule selects: its branches when the walk answers it.
    struct CPlan
    {
        const CParseLinkRule* m_rule = nullptr;
        std::optional<std::vector<CBranch>> m_branches;
    };

    void Walk();
    const std::vector<xmlNodePtr>* Find(std::string_view name) const;

    xmlDocPtr m_document;
    bool m_walked = false;
    // The copy has a node the walk does not answer for.
    bool m_unusual = false;
    // The names of the rules' branches, each with its elements once walked.
    std::vector<CNamed> m_named;
    std::vector<CPlan> m_plans;
    CShape m_shape;
};
