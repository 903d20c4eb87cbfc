// The program's entry point until the desktop shell exists: it starts the
// engine through the headless host, stops it again and says so. Messages
// the engine would show go to standard error.
#include "Foundation/Error.h"
#include "Platform/AppHost.h"
#include "Host/HeadlessHost.h"

#include <cstdio>

int main()
{
    CHeadlessHost host(stderr);
    host.Install();
    try
    {
        AppInit();
        std::printf("Quorv engine %s: started.\n", AppGetVersion().c_str());
        AppTerm();
        std::printf("Quorv engine %s: stopped.\n", AppGetVersion().c_str());
    }
    catch (CError* error)
    {
        CError::Report(error, kMessageBoxError);
        CError::Release(error);
        return 1;
    }
    return 0;
}
