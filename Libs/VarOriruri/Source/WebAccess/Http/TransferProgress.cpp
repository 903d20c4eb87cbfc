/*
 * Returning nonzero makes libcurl abort, so a stopping host ends transfers.
 */
#include "Platform/AppHost.h"
#include "WebAccess/Http/TransferCallbacks.h"

int ProgressCallback(void*, int64_t, int64_t, int64_t, int64_t)
{
    return IsHostStopping(AppGetState()) ? 1 : 0;
}
