// The host's one browser control, made and initialised on first use and kept
// for the life of the process. Without a user interface it is the headless
// control.
#include "Platform/AppHost.h"
#include "Host/HeadlessBrowserControl.h"

#include <memory>
#include <mutex>

CBrowserControl* AppGetBrowserControl()
{
    static std::unique_ptr<CBrowserControl> control;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       control = std::make_unique<CHeadlessBrowserControl>();
                       control->Init();
                   });
    return control.get();
}
