#pragma once
// The unattended rescan of a saved report (-automap REPORT): rescans the
// report, saves it to the same place and returns 0, or returns non-zero and
// says why on standard error. The command-line program beside this one does
// the work.
#include <string>

int RunAutomap(const std::string& report);
