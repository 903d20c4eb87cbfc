#pragma once
// The header text of a data table's cells: every td of a table gets
// qvx-acc-cell-headers, the names of the header cells that label it (those
// its headers attribute names, else the th cells of its row and column),
// so that link labels tell apart links of the same name in different cells.
#include "Platform/StringTypes.h"

#include <functional>

#include <libxml/tree.h>

// The accessible name of a header cell.
using CellNameFunction = std::function<utfstring(xmlNodePtr)>;

// Annotates the td cells of every table below the root; texts are cut to
// maxBytes.
void AnnotateCellHeaders(xmlNodePtr root, const CellNameFunction& nameOf, size_t maxBytes);
