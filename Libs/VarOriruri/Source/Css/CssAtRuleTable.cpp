// The at-rule names, with their "@" and in lower case, and their numbers. 1 and 9 are given to no name.
#include "Css/CssVocabulary.h"

const std::map<std::string, int32_t, std::less<>> CssAtRuleTable = {
    {"@charset", 2},        {"@import", 3},    {"@media", 4},     {"@font-face", 5},
    {"@page", 6},           {"@keyframes", 7}, {"@keyframe", 8},  {"@namespace", 10},
    {"@counter-style", 11}, {"@supports", 12}, {"@document", 13}, {"@font-feature-values", 14},
    {"@viewport", 15},      {"@property", 0},
};

std::optional<int32_t> FindCssAtRule(std::string_view name)
{
    const auto it = CssAtRuleTable.find(name);
    if (it == CssAtRuleTable.end())
        return std::nullopt;
    return it->second;
}
