#include "Text/ScriptBridgeTexts.h"

#include <glib.h>

#include <array>
#include <cstdio>
#include <memory>

namespace
{

constexpr std::array kMessageNames = {
    "showHelp",
    "mailSupport",
    "getCopyrightString",
    "displayRecentURLsOrQuickStart",
    "rerunRecentScanWithURLandWithScanType",
    "ViewSource",
    "GetRuleEnabled",
    "GetSpellingCorrect",
    "SpellOptions",
    "RuleOptions",
    "PageOptions",
    "ReplayOptions",
    "OpenInDefaultBrowser",
};

enum class ArgumentKind
{
    Text,
    Number,
    Either, // taken but not used
};

std::span<const ArgumentKind> ArgumentsOf(BridgeMessage message)
{
    static constexpr ArgumentKind kRerun[] = {ArgumentKind::Text, ArgumentKind::Number};
    static constexpr ArgumentKind kViewSource[] = {ArgumentKind::Number, ArgumentKind::Number,
                                                   ArgumentKind::Number};
    static constexpr ArgumentKind kOneText[] = {ArgumentKind::Text};
    static constexpr ArgumentKind kSecondText[] = {ArgumentKind::Either, ArgumentKind::Text};
    switch (message)
    {
    case BridgeMessage::RerunRecentScanWithURLandWithScanType:
        return kRerun;
    case BridgeMessage::ViewSource:
        return kViewSource;
    case BridgeMessage::GetRuleEnabled:
    case BridgeMessage::GetSpellingCorrect:
        return kOneText;
    case BridgeMessage::SpellOptions:
    case BridgeMessage::RuleOptions:
    case BridgeMessage::PageOptions:
    case BridgeMessage::ReplayOptions:
    case BridgeMessage::OpenInDefaultBrowser:
        return kSecondText;
    default:
        return {};
    }
}

struct GFreeDeleter
{
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

std::string PercentEncoded(std::string_view text)
{
    const std::string whole(text);
    const GText escaped(g_uri_escape_string(whole.c_str(), nullptr, FALSE));
    return escaped ? escaped.get() : "";
}

} // namespace

std::span<const char* const> GetBridgeMessageNames()
{
    return kMessageNames;
}

std::optional<BridgeMessage> FindBridgeMessage(std::string_view name)
{
    for (size_t i = 0; i < kMessageNames.size(); ++i)
        if (name == kMessageNames[i])
            return static_cast<BridgeMessage>(i);
    return std::nullopt;
}

std::optional<std::vector<BridgeArgument>> FitBridgeArguments(BridgeMessage message,
                                                              std::vector<BridgeArgument> parameters)
{
    const std::span<const ArgumentKind> kinds = ArgumentsOf(message);
    if (parameters.size() > kinds.size())
        return std::nullopt;
    for (size_t i = 0; i < kinds.size(); ++i)
    {
        if (i >= parameters.size())
        {
            parameters.push_back(kinds[i] == ArgumentKind::Number ? BridgeArgument(int64_t{0})
                                                                  : BridgeArgument(std::string()));
            continue;
        }
        const bool isNumber = std::holds_alternative<int64_t>(parameters[i]);
        if ((kinds[i] == ArgumentKind::Text && isNumber) || (kinds[i] == ArgumentKind::Number && !isNumber))
            return std::nullopt;
    }
    return parameters;
}

std::string QuoteScriptString(std::string_view text)
{
    std::string quoted = "'";
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c)
        {
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                quoted += escape;
            }
            // U+2028 and U+2029 end a line inside a script literal too.
            else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                     (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8)
            {
                quoted += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                i += 2;
            }
            else
            {
                quoted += static_cast<char>(c);
            }
        }
    }
    quoted += '\'';
    return quoted;
}

std::string BuildBridgeReply(std::string_view promiseId, std::string_view result)
{
    const std::string value =
        result == "true" || result == "false" ? std::string(result) : QuoteScriptString(result);
    return "if (typeof resolvePromise === 'function'){resolvePromise(" + QuoteScriptString(promiseId) + ", " +
           value + ", null);}";
}

int32_t GetScanTypeRowOfRecentScanKind(int64_t kind)
{
    switch (kind)
    {
    case 1:
    case 5:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

std::string BuildRecentScansScript(std::span<const RecentScanRow> rows, int64_t numberOfScanTypes)
{
    std::string script;
    for (const RecentScanRow& row : rows)
        script += "if (typeof addRowToRecentURLsTable === 'function'){addRowToRecentURLsTable(" +
                  QuoteScriptString(row.address) + ", " + std::to_string(row.scanTypeRow) + ", " +
                  std::to_string(numberOfScanTypes) + ", 'Map again');}";
    return script;
}

bool IsAddressForDefaultBrowser(std::string_view address)
{
    const std::string whole(address);
    GUri* const uri = g_uri_parse(whole.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    const char* const scheme = g_uri_get_scheme(uri);
    const char* const host = g_uri_get_host(uri);
    const bool web = scheme &&
                     (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
                     host && *host;
    g_uri_unref(uri);
    return web;
}

std::string BuildSupportMailSubject(std::string_view version)
{
    return "Quorvane " + std::string(version) + " Support Request";
}

std::string BuildSupportMailBody(std::string_view systemName, std::string_view userAgent,
                                 std::string_view changedSettings)
{
    std::string body = "\n\n## Please type your message above this line ##\n\n";
    body += systemName;
    if (!userAgent.empty())
        body += " userAgent " + std::string(userAgent);
    body += "\nchanged preferences\n";
    body += changedSettings;
    return body;
}

std::string BuildBrokenRuleMailSubject(std::string_view version, std::string_view ruleId)
{
    return "Tallisk " + std::string(version) + " False Positive " + std::string(ruleId);
}

std::string BuildBrokenRuleMailBody(std::string_view firstPageAddress)
{
    std::string body = " ";
    if (!firstPageAddress.empty())
        body += "URL " + std::string(firstPageAddress) + " ";
    return body;
}

std::string BuildMailtoAddress(std::string_view to, std::string_view subject, std::string_view body)
{
    return "mailto:" + std::string(to) + "?subject=" + PercentEncoded(subject) +
           "&body=" + PercentEncoded(body);
}

std::string BuildLoggingStartedText(std::string_view logName)
{
    return "Start logging to '" + std::string(logName) + "'";
}

std::string BuildLoggingFinishedText(std::string_view logName)
{
    return "Finished logging to '" + std::string(logName) + "'";
}

std::string BuildSitemapCompleteText(std::string_view scannedAddress)
{
    return "Map produced for:\n" + std::string(scannedAddress);
}
