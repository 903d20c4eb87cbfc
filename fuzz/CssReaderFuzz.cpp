// Feeds arbitrary bytes to the style sheet reader: it must neither crash, hang nor leak on any input.
#include "Css/CssEngine.h"
#include "Css/CssRule.h"
#include "Css/CssStyleSheet.h"
#include "Css/CssStyleSheetReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CCssEngine::CssStyleSheet sheet;
    CCssStyleSheetReader::Read(bytes, sheet);
    // Walk what was built, as the statistics do.
    for (const auto& rule : sheet.rules)
        if (rule->kind == CCssEngine::CssRule::kStyleRule)
            for (const auto& selector : static_cast<const CCssEngine::CssStyleRule&>(*rule).selectors)
                (void)CCssEngine::GetSelectorText(*selector);
    CCssEngine::CssStyleSheet copy;
    copy.Assign(sheet);
    sheet.Clear();
    return 0;
}
