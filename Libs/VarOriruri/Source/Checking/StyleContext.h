#pragma once
// The style record of one page check, owned by the page validator: the
// style sheets read for the page and the reader's working records. The load
// of the default style sheet sets the mode and the enabled flag to 1; page
// facts report the enabled flag.
#include "Css/CssEngine.h"
#include "Platform/StringTypes.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct CStyleContext
{
    CStyleContext();
    ~CStyleContext();
    CStyleContext(const CStyleContext&) = delete;
    CStyleContext& operator=(const CStyleContext&) = delete;

    std::vector<std::unique_ptr<CCssEngine::CssStyleSheet>> styleSheets;
    std::vector<std::shared_ptr<void>> sharedRecords;
    std::unordered_map<utfstring, utfstring> byText;
    uint8_t styleMode = 4;
    uint8_t styleSheetsEnabled = 0;
};
