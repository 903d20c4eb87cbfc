#pragma once
// Small stateless helpers: the wall clock in milliseconds, colour
// brightening and darkening, host texts as UTF-8 and the range check.
#include "Platform/StringTypes.h"

#include <cstdint>

// Milliseconds since 1970-01-01 UTC.
int64_t GetTimeMs();

// Adds amount to each of the three low bytes of a colour (0x00BBGGRR),
// clamping each to 0..255; the top byte of the result is 0.
int32_t AdjustColour(int32_t colour, int32_t amount);

// The host text with that id (at most 512 characters) as UTF-8.
utfstring LoadStringUtf8(uint32_t id);

// A range check that is switched off: always true.
inline bool DebugCheck(int64_t /*limit*/, int64_t /*value*/)
{
    return true;
}
