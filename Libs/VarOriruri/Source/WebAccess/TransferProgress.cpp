/*
 * Returns 1 once the host is cancelling or terminating, otherwise 0, ignoring its arguments.
 */
#include "Host/AppHost.h"
#include "WebAccess/TransferCallbacks.h"

int ProgressCallback(void*, int64_t, int64_t, int64_t, int64_t)
{
    const int32_t state = AppGetState();
    return state == kHostCancelRequested || state == kHostTerminating ? 1 : 0;
}
