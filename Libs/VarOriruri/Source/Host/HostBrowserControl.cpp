// The host's one browser control, made and initialised on first use and kept
// for the life of the process. Without a user interface it is the headless
// control.
#include "Host/BrowserControlMaker.h"
#include "Host/HeadlessBrowserControl.h"
#include "Platform/AppHost.h"

#include <memory>
#include <mutex>

namespace
{

BrowserControlMaker& InstalledMaker()
{
    static BrowserControlMaker maker;
    return maker;
}

} // namespace

void AppSetBrowserControlMaker(BrowserControlMaker maker)
{
    InstalledMaker() = std::move(maker);
}

CBrowserControl* AppGetBrowserControl()
{
    static std::unique_ptr<CBrowserControl> control;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       if (const BrowserControlMaker& maker = InstalledMaker())
                           control = maker();
                       if (!control)
                           control = std::make_unique<CHeadlessBrowserControl>();
                       control->Init();
                   });
    return control.get();
}
