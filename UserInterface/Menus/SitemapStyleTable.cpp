/*
 * Writes and reads the text target of the graph-data action, so that a kind and a column travel as
 * one string: kind 2 with column 7 is "2:7", and parsing gives the pair back.
 */
#include "Menus/SitemapStyleTable.h"

#include <charconv>

std::string MakeDataStyleTarget(int32_t kind, int64_t column)
{
    return std::to_string(kind) + ":" + std::to_string(column);
}

std::optional<std::pair<int32_t, int64_t>> ParseDataStyleTarget(std::string_view target)
{
    const size_t colon = target.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    int32_t kind = 0;
    int64_t column = 0;
    const std::string_view kindText = target.substr(0, colon);
    const std::string_view columnText = target.substr(colon + 1);
    const auto kindRead = std::from_chars(kindText.data(), kindText.data() + kindText.size(), kind);
    const auto columnRead = std::from_chars(columnText.data(), columnText.data() + columnText.size(), column);
    // from_chars stops at the first character that does not fit, so each read must also end
    // exactly at the end of its part. "2:7x", "2:", "2:3:4" and "2:-1" are refused, as are numbers
    // too large for their type.
    if (kindText.empty() || kindRead.ec != std::errc() || kindRead.ptr != kindText.data() + kindText.size() ||
        columnText.empty() || columnRead.ec != std::errc() ||
        columnRead.ptr != columnText.data() + columnText.size() || column < 0)
        return std::nullopt;
    return std::make_pair(kind, column);
}
