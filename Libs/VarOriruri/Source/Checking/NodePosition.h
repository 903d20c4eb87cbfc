#pragma once
// Where an element of the copy stands in the page, as a location id: the
// line and column the parser put on it (qvx-line and qvx-col, or for the
// end tag qvx-endtag-line and qvx-endtag-col), or those of its nearest
// ancestor that has both. Reads the tree only, so any thread may ask while
// the copy is left unchanged.
#include "Foundation/Xml/XmlNode.h"

#include <cstdint>

// A failed page puts what has no position at line 1, column 1; the
// scripted-pass flag goes into the column's high bits.
uint64_t FindNodePosition(const CXmlNode& element, bool endTag, bool failedPage, uint32_t scriptedPassFlag);
