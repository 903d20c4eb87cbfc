/*
 * Runs a piece of work and turns whatever it throws into a log line, an optional text and a false
 * result. The handlers go from the specific to the general: std::bad_alloc must come before its
 * base class std::exception, and the last one takes whatever is left. A null text pointer means
 * that the caller wants no text.
 */
#include "Host/HostFailures.h"

#include "Foundation/Error.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"

#include <exception>
#include <new>

namespace
{
constexpr size_t kErrorTextSize = 1024;

// What an engine error would show: its own text, then the text for its code.
utfstring ErrorText(const CError* error)
{
    if (!error)
        return {};
    wchar_t message[kErrorTextSize] = {};
    error->GetMessage(message, kErrorTextSize);
    return OsToUtf8(message) + CError::CodeText(error->GetCode());
}

void SetText(utfstring* text, utfstring value)
{
    if (text)
        *text = std::move(value);
}
} // namespace

bool RunCatchingFailures(const char* where, const std::function<void()>& work, utfstring* text)
{
    try
    {
        work();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        g_theLog.Log(kLogError, "%hs: caught std::bad_alloc\n", where);
        SetText(text, "out of memory");
    }
    catch (const std::exception& failure)
    {
        g_theLog.Log(kLogError, "%hs: caught std::exception\n", where);
        SetText(text, failure.what());
    }
    catch (CError* error)
    {
        g_theLog.Log(kLogError, "%hs: caught CError\n", where);
        SetText(text, ErrorText(error));
        // The error arrives as a pointer that this handler must release, so its text is taken
        // first.
        CError::Release(error);
    }
    catch (const char* thrown)
    {
        g_theLog.Log(kLogError, "%hs: caught char const* %hs\n", where, thrown ? thrown : "");
        SetText(text, thrown ? thrown : "");
    }
    catch (long number)
    {
        g_theLog.Log(kLogError, "%hs: caught long %ld\n", where, number);
        // A thrown long 5 gives "failure 5"; a thrown int does not match this handler, since no
        // arithmetic conversion applies, and ends as unknown.
        SetText(text, "failure " + std::to_string(number));
    }
    catch (...)
    {
        // Nothing may leave a host thread, whatever was thrown.
        g_theLog.Log(kLogError, "%hs: caught an unknown failure\n", where);
        SetText(text, "unknown failure");
    }
    return false;
}
