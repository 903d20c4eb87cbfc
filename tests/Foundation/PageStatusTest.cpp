/*
 * Pins down how a page's status number becomes an icon, a description and a verdict of success.
 * GetStatusEntry supplies the icon number and a text id, which Description turns into text through
 * AppLoadString, while GetStatusIconName must agree with the same icon number. Success is tested
 * apart from the table, because it depends on number ranges.
 */
#include "Foundation/PageStatus.h"
#include "Platform/AppHost.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::wstring Description(const StatusEntry& entry)
{
    // An id of 0 stands for no description, as with status 200, so no text is loaded.
    if (entry.descriptionId == 0)
        return L"";
    wchar_t text[256];
    AppLoadString(entry.descriptionId, text, 256);
    return text;
}

TEST(PageStatusTest, EveryRowOfTheTable)
{
    struct Row
    {
        int32_t status;
        int32_t icon;
        const wchar_t* description;
    };
    // Shared by the many rows that have an entry but no more exact text.
    const wchar_t* dns = L"Cannot find server or DNS Error";
    const Row rows[] = {
        {-1, 4, dns},
        {400, 4, dns},
        {401, 8, L"Unauthorized"},
        {402, 4, dns},
        {403, 8, L"Unauthorized"},
        {404, 6, L"Not Found"},
        {405, 4, dns},
        {406, 4, dns},
        {407, 8, L"Unauthorized"},
        {408, 7, L"Timed Out"},
        {409, 4, dns},
        {410, 6, L"Not Found"},
        {411, 4, dns},
        {412, 4, dns},
        {413, 4, dns},
        {414, 4, dns},
        {415, 9, L"Unknown File Type"},
        {500, 4, L"Server Error"},
        {501, 4, dns},
        {502, 4, dns},
        {503, 4, L"Server Unavailable"},
        {504, 7, L"Timed Out"},
        {505, 4, dns},
        {1002, 3, L"HTML Error"},
        {900, 7, L"Timed Out"},
        {901, 4, L"SSL certificate has expired or is invalid"},
        {902, 4, dns},
        {903, 4, L"Invalid URL"},
        {904, 4, L"Cannot connect"},
        {1000, 9, L"Unvisited"},
        {1004, 10, L"Blocked by Robots.txt or Blocked Links"},
        {200, 1, L""},
        // Statuses without a row of their own.
        {201, 5, L"Server Error"},
        {301, 5, L"Server Error"},
        {100, 5, L"Server Error"},
        {416, 5, L"Server Error"},
        {599, 5, L"Server Error"},
        {1001, 5, L"Server Error"},
        {1003, 5, L"Server Error"},
        {0, 5, L"Server Error"},
        {-2, 5, L"Server Error"},
    };
    for (const Row& row : rows)
    {
        // For 404 this gives icon 6 and "Not Found", and the icon name must then be "errIcon6". A
        // number without a row, such as 416 or 0, gets icon 5 and "Server Error" instead of a
        // failure.
        const StatusEntry& entry = GetStatusEntry(row.status);
        EXPECT_EQ(entry.icon, row.icon) << row.status;
        EXPECT_EQ(Description(entry), row.description) << row.status;
        EXPECT_EQ(GetStatusIconName(row.status), "errIcon" + std::to_string(row.icon)) << row.status;
    }
}

TEST(PageStatusTest, IconNamesByNumber)
{
    EXPECT_EQ(FormatIconName(0), "errIcon0");
    EXPECT_EQ(FormatIconName(10), "errIcon10");
    EXPECT_EQ(GetStatusIconName(404), "errIcon6");
}

TEST(PageStatusTest, SuccessIs200To399And1000To1004)
{
    struct Row
    {
        int32_t status;
        bool success;
    };
    // The rows stand on both sides of the limits: 199 and 200, 399 and 400, 999 and 1000, 1004 and
    // 1005. Success does not follow the table: 301 and 1003 have no row there and show "Server
    // Error", and 1002 shows "HTML Error", yet all three count as success.
    const Row rows[] = {{199, false}, {200, true},  {301, true},   {399, true},  {400, false}, {404, false},
                        {500, false}, {900, false}, {904, false},  {999, false}, {1000, true}, {1002, true},
                        {1003, true}, {1004, true}, {1005, false}, {-1, false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsSuccessStatus(row.status), row.success) << row.status;
}

} // namespace
