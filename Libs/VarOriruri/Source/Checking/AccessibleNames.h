#pragma once
// The role and accessible name of the copy's interactive and embedded
// elements, after the HTML accessibility mapping (HTML-AAM) and the
// accessible name computation (accname 1.2): qvx-acc-role, qvx-acc-name and,
// where the title is not the name, qvx-acc-description. Link labels and
// the accessibility rules read them.
#include "Platform/StringTypes.h"

#include <libxml/tree.h>

// Annotates every element below the node. Names are cut to kMaxNameBytes.
void AnnotateAccessibleNames(xmlNodePtr root);

// The role an element has without a role attribute; empty for none.
utfstring GetImplicitRole(xmlNodePtr element);

// The accessible name of one element of the copy.
utfstring ComputeElementName(xmlNodePtr element);

inline constexpr size_t kMaxNameBytes = 1024;
