// Small stateless helpers.
#include "Foundation/Utilities.h"

#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"

#include <algorithm>
#include <sys/time.h>

namespace
{

constexpr size_t kHostTextCharacters = 512;

} // namespace

int64_t GetTimeMs()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

int32_t AdjustColour(int32_t colour, int32_t amount)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // Summed in 64 signed bits, so no amount can overflow or wrap before the clamp: 0xF0 plus
        // 32 is 272 and becomes 255, 0x10 minus 32 is -16 and becomes 0.
        const int64_t channel =
            (static_cast<uint32_t>(colour) >> shift & 0xFF) + static_cast<int64_t>(amount);
        result |= static_cast<uint32_t>(std::clamp<int64_t>(channel, 0, 255)) << shift;
    }
    return static_cast<int32_t>(result);
}

utfstring LoadStringUtf8(uint32_t id)
{
    // The buffer starts zeroed, so if the call writes nothing the result is an empty text.
    wchar_t text[kHostTextCharacters + 1] = {};
    AppLoadString(id, text, kHostTextCharacters + 1);
    return OsToUtf8(text);
}
