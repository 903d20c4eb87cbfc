#include "Drawing/TextEngineWarmUp.h"

#include "Drawing/DrawFont.h"
#include "Drawing/TextMeasuringContext.h"
#include "Settings/PrefsStore.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <system_error>

namespace
{
// A size the maps' labels use; the face, not the size, is what loads.
constexpr int64_t kWarmUpPoints = 10;

void WarmUpTextEngine()
{
    try
    {
        const OsString family = GetDefaultMapFontName();
        CFontRecord record;
        record.height = -kWarmUpPoints; // negative: points
        const size_t length = std::min(family.size(), std::size(record.faceName) - 1);
        std::copy_n(family.begin(), length, record.faceName);
        const std::unique_ptr<CTextMeasuringContext> measure =
            CTextMeasuringContext::Create(CTextMeasuringContext::kPixelScale);
        measure->SelectFont(CDrawFont(record));
        (void)measure->BreakLines("Site map 1.2", 0, 100.0);
    }
    catch (...)
    {
        // A warm-up that fails leaves the work to the first real text.
    }
}
} // namespace

CTextEngineWarmUp::CTextEngineWarmUp()
{
    try
    {
        m_thread = std::jthread(WarmUpTextEngine);
    }
    catch (const std::system_error&)
    {
        // Without a thread the first real text starts the engine.
    }
}

CTextEngineWarmUp::~CTextEngineWarmUp() = default;
