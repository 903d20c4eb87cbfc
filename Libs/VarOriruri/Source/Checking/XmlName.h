#pragma once
// Element names of the annotated copy made valid XML names without a
// namespace prefix.
#include "Platform/StringTypes.h"

// Each character that XML 1.0 does not allow at its place in a name becomes
// "_"; so do ":" and U+FFFD. The name keeps its length in characters; an
// empty name becomes "_".
OsString MakeXmlName(const OsString& name);
