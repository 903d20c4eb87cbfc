// The page status table.
#include "Foundation/PageStatus.h"

#include "Platform/WinPort.h"

namespace
{

// Host text ids for descriptionId. Statuses may share one, as 401, 403 and 407 share
// kTextUnauthorized.
constexpr uint32_t kTextUnvisited = 50036;
constexpr uint32_t kTextTimedOut = 50037;
constexpr uint32_t kTextHtmlError = 50038;
constexpr uint32_t kTextDnsError = 50039;
constexpr uint32_t kTextNotFound = 50040;
constexpr uint32_t kTextUnknownFileType = 50041;
constexpr uint32_t kTextUnauthorized = 50042;
constexpr uint32_t kTextServerUnavailable = 50043;
constexpr uint32_t kTextCertificate = 50045;
constexpr uint32_t kTextInvalidUrl = 50046;
constexpr uint32_t kTextCannotConnect = 50047;
constexpr uint32_t kTextBlocked = 50048;
constexpr uint32_t kTextServerError = 50070;

// Ample for the longest name: "errIcon" plus "-2147483648" is 18 characters, 19 with the
// terminator.
constexpr size_t kIconNameSize = 100;

// Each status at most once; the row for 200 ends the table.
constexpr StatusEntry kStatusTable[] = {
    {-1, 4, kTextDnsError},
    {400, 4, kTextDnsError},
    {401, 8, kTextUnauthorized},
    {402, 4, kTextDnsError},
    {403, 8, kTextUnauthorized},
    {404, 6, kTextNotFound},
    {405, 4, kTextDnsError},
    {406, 4, kTextDnsError},
    {407, 8, kTextUnauthorized},
    {408, 7, kTextTimedOut},
    {409, 4, kTextDnsError},
    {410, 6, kTextNotFound},
    {411, 4, kTextDnsError},
    {412, 4, kTextDnsError},
    {413, 4, kTextDnsError},
    {414, 4, kTextDnsError},
    {415, 9, kTextUnknownFileType},
    {500, 4, kTextServerError},
    {501, 4, kTextDnsError},
    {502, 4, kTextDnsError},
    {503, 4, kTextServerUnavailable},
    {504, 7, kTextTimedOut},
    {505, 4, kTextDnsError},
    {kStatusHtmlError, 3, kTextHtmlError},
    {kStatusTimedOut, 7, kTextTimedOut},
    {kStatusTlsFailed, 4, kTextCertificate},
    {kStatusHostNotResolved, 4, kTextDnsError},
    {kStatusInvalidAddress, 4, kTextInvalidUrl},
    {kStatusCannotConnect, 4, kTextCannotConnect},
    {kStatusUnvisited, 9, kTextUnvisited},
    {kStatusBlocked, 10, kTextBlocked},
    {200, 1, 0},
};

constexpr StatusEntry kStatusOk = {200, 1, 0};
// Its status is 0, not the one asked for, so a caller can't read the status back from the returned
// row. No table row has icon 5, which sets this fallback apart from a listed 500 (icon 4) with the
// same text.
constexpr StatusEntry kStatusDefault = {0, 5, kTextServerError};

} // namespace

// The reference is to a constant with static storage, so it stays valid after the call.
const StatusEntry& GetStatusEntry(int32_t status)
{
    if (status == 200)
        return kStatusOk;
    for (const StatusEntry& entry : kStatusTable)
    {
        // 200 was answered above, so this row is only the end mark: a row placed after it would
        // never be found.
        if (entry.status == 200)
            break;
        if (entry.status == status)
            return entry;
    }
    return kStatusDefault;
}

std::string FormatIconName(int32_t icon)
{
    char name[kIconNameSize] = "";
    FormatBuffer(name, sizeof name, sizeof name - 1, "errIcon%d", icon);
    return name;
}

// Status 404 finds icon 6 and gives "errIcon6"; 418 has no row and gives "errIcon5".
std::string GetStatusIconName(int32_t status)
{
    return FormatIconName(GetStatusEntry(status).icon);
}
