// STAND-IN, until the HTTP client is built: the host's one browser control
// is created on first use from CBrowserControl, which does not exist yet,
// so there is none. The browser control's unit replaces this file.
#include "Host/AppHost.h"

CBrowserControl* AppGetBrowserControl()
{
    return nullptr;
}
