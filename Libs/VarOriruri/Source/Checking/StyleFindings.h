#pragma once
// The checks of the copy that read its style: text spacing fixed by style
// attributes and orientation locked by media queries. The page's style is
// read only when the markup holds what these checks look for.
#include <libxml/tree.h>

// Annotates the elements below the root (qvx-text-spacing,
// qvx-orientation-lock).
void AnnotateStyleFindings(xmlNodePtr root);
