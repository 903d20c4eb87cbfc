#pragma once
// Who makes the host's one browser control. A program with web views
// installs its maker before the engine starts (before the first
// AppGetBrowserControl); without one the control is the headless one.
#include <functional>
#include <memory>

class CBrowserControl;

using BrowserControlMaker = std::function<std::unique_ptr<CBrowserControl>()>;

// Installs the maker; a maker installed after the control was made is not
// used.
void AppSetBrowserControlMaker(BrowserControlMaker maker);
