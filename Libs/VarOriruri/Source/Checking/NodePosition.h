#pragma once
// Where an element of the copy stands in the page, as a location id: the
// line and column the parser put on it (its stamp, else qvx-line and
// qvx-col; for the end tag qvx-endtag-line and qvx-endtag-col), or those of
// its nearest ancestor that has both. Reads the tree only, so any thread may
// ask while the copy is left unchanged.
#include "Foundation/Xml/XmlNode.h"

#include <libxml/tree.h>

#include <cstdint>

// Stamps the element with its line and column, in the node itself, which
// costs no memory where the attributes cost two nodes each (the copy carries
// them only when rules read them, see CopyAnnotations.h). False, nothing
// stamped, for a position a stamp cannot hold (a negative one), which the
// attributes must then give.
bool StampNodePosition(xmlNodePtr element, int line, int column);

// A failed page puts what has no position at line 1, column 1; the
// scripted-pass flag goes into the column's high bits.
uint64_t FindNodePosition(const CXmlNode& element, bool endTag, bool failedPage, uint32_t scriptedPassFlag);
