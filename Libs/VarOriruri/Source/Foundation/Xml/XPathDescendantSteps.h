#pragma once
// "//name[predicate]" as "/descendant::name[predicate]", where the two
// select the same nodes.
//
// XPath 1.0 (section 2.5) defines "//" as "/descendant-or-self::node()/",
// so libxml2 evaluates "//a[@href]" by gathering every node of the document
// and then the children of each; it takes the direct descendant walk only
// for a step without predicates. A predicate that does not ask for the
// context position or size (and is not a number, which is a position test)
// keeps the same nodes on either axis, so such a step is rewritten. Any
// other step is left as it is: a rewrite that cannot be shown to be the
// same is never made.
#include <libxml/xpath.h>

#include <string>

// The expression with each "//" step that can take the descendant axis
// rewritten (text outside string literals only); the text unchanged when
// none can.
std::string RewriteDescendantSteps(const std::string& xpath);

// The expression compiled from its rewritten text, or from the text itself
// when the rewritten one does not compile (then with the text's own
// errors); the context may be null. The caller frees it.
xmlXPathCompExprPtr CompileWithDescendantSteps(const std::string& xpath, xmlXPathContextPtr context);

// Evaluates the text as xmlXPathEval does, through its rewritten form; an
// expression whose rewritten form does not compile is evaluated as it
// stands, with its own errors.
xmlXPathObjectPtr EvalWithDescendantSteps(const std::string& xpath, xmlXPathContextPtr context);
