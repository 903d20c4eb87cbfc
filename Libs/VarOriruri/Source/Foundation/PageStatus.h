#pragma once
// The page status table: the map icon and the description text of every
// page status (HTTP codes, the engine's transfer failures 900-904 and the
// pseudo statuses 1000-1004).
#include <cstdint>
#include <string>

// Engine statuses.
inline constexpr int32_t kStatusTimedOut = 900;
inline constexpr int32_t kStatusTlsFailed = 901;
inline constexpr int32_t kStatusHostNotResolved = 902;
inline constexpr int32_t kStatusInvalidAddress = 903;
inline constexpr int32_t kStatusCannotConnect = 904;
inline constexpr int32_t kStatusUnvisited = 1000;
inline constexpr int32_t kStatusHtmlError = 1002;
inline constexpr int32_t kStatusUserPage = 1003;
inline constexpr int32_t kStatusBlocked = 1004;

struct StatusEntry
{
    int32_t status;
    int32_t icon;
    // A host text id (AppLoadString); 0 means no description.
    uint32_t descriptionId;
};

// The row for a status; statuses without a row of their own share the
// default row (icon 5, "Server Error").
const StatusEntry& GetStatusEntry(int32_t status);

// 200-399 and 1000-1004 count as success; only other statuses show their
// description as the page's status text.
constexpr bool IsSuccessStatus(int32_t status)
{
    return (status >= 200 && status <= 399) || (status >= 1000 && status <= 1004);
}

// "errIcon<n>": the icon file name of a status, and of an icon number.
std::string GetStatusIconName(int32_t status);
std::string FormatIconName(int32_t icon);
