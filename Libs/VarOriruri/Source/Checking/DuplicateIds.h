#pragma once
// Ids used more than once in the copy: every element after the first that
// carries an id gets qvx-duplicate-id. One pass with a hash set, so a page
// with many ids costs no more than its size.
#include <libxml/tree.h>

void AnnotateDuplicateIds(xmlNodePtr root);
