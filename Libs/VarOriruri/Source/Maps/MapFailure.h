#pragma once
// Runs a map operation; a failure is logged at the error level with the
// message and passed on unchanged.
#include "Foundation/LogContext.h"

template <class Function> void LoggingFailure(const char* message, Function&& function)
{
    try
    {
        function();
    }
    catch (...)
    {
        g_theLog.Log(kLogError, "%s", message);
        throw;
    }
}
