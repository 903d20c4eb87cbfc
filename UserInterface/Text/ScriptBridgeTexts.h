#pragma once
// The texts of the script bridge between the program's own pages and the
// program: the named messages and the arguments each one takes, the page-side
// calls that answer them, the rows of recent scans the welcome page lists,
// the support e-mail, and which addresses may go to the desktop's browser.
// No window system and no engine: plain tests cover them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The script world the bridge lives in: only scripts the program itself runs
// there (its user script on its own pages, its answers) can post messages.
inline constexpr const char* kScriptBridgeWorld = "quorv-bridge";

enum class BridgeMessage
{
    ShowHelp,
    MailSupport,
    GetCopyrightString,
    DisplayRecentURLsOrQuickStart,
    RerunRecentScanWithURLandWithScanType,
    ViewSource,
    GetRuleEnabled,
    GetSpellingCorrect,
    SpellOptions,
    RuleOptions,
    PageOptions,
    ReplayOptions,
    OpenInDefaultBrowser,
};

// The message names, in the order they are registered.
std::span<const char* const> GetBridgeMessageNames();
std::optional<BridgeMessage> FindBridgeMessage(std::string_view name);

// A parameter of a message: a text or a whole number.
using BridgeArgument = std::variant<std::string, int64_t>;
// The arguments of the message's operation, in order, those the page left
// out as "" or 0; none when the parameters do not fit it (more than it
// takes, or a kind it does not take at that place).
std::optional<std::vector<BridgeArgument>> FitBridgeArguments(BridgeMessage message,
                                                              std::vector<BridgeArgument> parameters);

// A single-quoted script string literal of the text: backslashes, quotes,
// line breaks and other control characters escaped.
std::string QuoteScriptString(std::string_view text);
// The page-side answer to a message: the results "true" and "false" bare,
// every other result as a string literal.
std::string BuildBridgeReply(std::string_view promiseId, std::string_view result);

// The row of the scope choice for a recent scan's stored kind.
int32_t GetScanTypeRowOfRecentScanKind(int64_t kind);
struct RecentScanRow
{
    std::string address;
    int32_t scanTypeRow = 0;
};
// The user script that fills the welcome page's table of recent scans; ""
// without any.
std::string BuildRecentScansScript(std::span<const RecentScanRow> rows, int64_t numberOfScanTypes);

// Whether the desktop's default browser may be handed the address: http and
// https addresses with a host only.
bool IsAddressForDefaultBrowser(std::string_view address);

// The support e-mail.
inline constexpr const char* kSupportMailAddress = "support@quorvane.example";
std::string BuildSupportMailSubject(std::string_view version);
std::string BuildSupportMailBody(std::string_view systemName, std::string_view userAgent,
                                 std::string_view changedSettings);
// A report of a rule that flagged a page wrongly.
std::string BuildBrokenRuleMailSubject(std::string_view version, std::string_view ruleId);
std::string BuildBrokenRuleMailBody(std::string_view firstPageAddress);
// "mailto:" the address with the subject and the body, each percent-encoded
// as a header value (RFC 6068: everything but the unreserved characters).
std::string BuildMailtoAddress(std::string_view to, std::string_view subject, std::string_view body);

// The status texts of the diagnostic log's key.
std::string BuildLoggingStartedText(std::string_view logName);
std::string BuildLoggingFinishedText(std::string_view logName);
// The notification of a finished scan: "Map produced for:" and the address.
std::string BuildSitemapCompleteText(std::string_view scannedAddress);
