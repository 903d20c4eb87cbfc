#pragma once
// Text spacing that a style attribute fixes with !important, which readers
// cannot widen with their own style sheets: letter spacing below 0.12 times
// the font size, word spacing below 0.16 times, line height below 1.5 times
// (WCAG 2.1 success criterion 1.4.12, Text Spacing). An element whose style
// attribute sets such a value, where the value reaches visible text not
// overridden on the way down, gets qvx-text-spacing: the names of the
// properties that are too tight, space-separated.
#include <libxml/tree.h>

class CPageStyles;

// Whether the element's style attribute sets one of the three properties as
// important, as a cheap test before the page's style is read.
bool SetsImportantTextSpacing(xmlNodePtr element);

// Annotates the elements below the root.
void AnnotateTextSpacing(xmlNodePtr root, CPageStyles& styles);
