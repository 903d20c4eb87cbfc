/*
 * Translates between the first version stored for each browser family and the title chosen in that
 * family's drop-down. The titles are the model's state, so TitleForVersion and VersionForTitle
 * must stay in step with the lists built by MakeFamilies. A version without a title of its own
 * does not survive a load and save.
 */
#include "ScanOptions/CompatibilityPaneModel.h"

#include "ScanOptions/ScanOptionsRuleAccess.h"
#include "Settings/RuleCategory.h"

#include <algorithm>
#include <charconv>

namespace
{

constexpr const char* kAndLater = " and later";

// The version with one decimal, as "%.01f" writes it in the C locale, then " and later".
std::string AndLaterTitle(double version)
{
    char text[64];
    // std::to_chars ignores the locale, so the decimal mark is a point and the titles can be
    // compared as text. If the number does not fit the buffer, the title is left with the suffix
    // alone.
    const auto written = std::to_chars(text, text + sizeof text, version, std::chars_format::fixed, 1);
    return std::string(text, written.ec == std::errc() ? written.ptr : text) + kAndLater;
}

// "All versions", each version as "%.01f and later", then the latest.
std::vector<std::string> Titles(std::initializer_list<double> versions, const char* latest)
{
    std::vector<std::string> titles{CompatibilityPaneModel::kAllVersionsTitle};
    for (const double version : versions)
        titles.push_back(AndLaterTitle(version));
    titles.emplace_back(latest);
    return titles;
}

CompatibilityPaneModel::Family MakeFamily(const char* name, const char* category,
                                          std::vector<std::string> titles, bool internetExplorer = false)
{
    // Each family's switch is a category within the class "BUG"; the chosen title is set just
    // below so that it starts as one of the list's entries.
    CompatibilityPaneModel::Family family{name, {category, "BUG"}, internetExplorer, std::move(titles), {}};
    family.version = CompatibilityPaneModel::kAllVersionsTitle;
    return family;
}

} // namespace

std::array<CompatibilityPaneModel::Family, 8> CompatibilityPaneModel::MakeFamilies()
{
    const char* latest = kLatestVersionTitle;
    return {{
        MakeFamily("Internet Explorer", "BugMicrosoft", Titles({8, 9, 10}, kLatestInternetExplorerTitle),
                   true),
        MakeFamily("Edge", "BugEdge", Titles({79, 90, 100, 110, 120}, latest)),
        MakeFamily("Firefox", "BugMozilla", Titles({60, 78, 91, 102, 115}, latest)),
        MakeFamily("Chrome", "BugChrome", Titles({70, 80, 90, 100, 110, 120}, latest)),
        MakeFamily("Safari", "BugSafari", Titles({10, 11, 12, 13, 14, 15, 16, 17}, latest)),
        MakeFamily("Opera", "BugOpera", Titles({60, 70, 80, 90, 100}, latest)),
        MakeFamily("iPhone and iPad", "BugSafariMobile", Titles({10, 11, 12, 13, 14, 15, 16, 17}, latest)),
        MakeFamily("Android", "BugAndroidMobile", Titles({70, 80, 90, 100, 110, 120}, latest)),
    }};
}

// For Firefox, 78 gives "78.0 and later", which is listed and kept. 80 gives "80.0 and later",
// which is not, so the title falls back to "All versions" and a save then stores 0.
std::string CompatibilityPaneModel::TitleForVersion(const Family& family, double versionFrom)
{
    std::string title;
    if (versionFrom >= kLatestVersion)
        title = kLatestVersionTitle;
    else
    {
        title = AndLaterTitle(versionFrom);
        if (std::find(family.versionTitles.begin(), family.versionTitles.end(), title) ==
            family.versionTitles.end())
            title = kAllVersionsTitle;
    }
    // This comes last to override the choice above: 11 would otherwise end as "All versions",
    // because Internet Explorer's list stops at "10.0 and later".
    if (family.internetExplorer && versionFrom > 10)
        title = kLatestInternetExplorerTitle;
    return title;
}

double CompatibilityPaneModel::VersionForTitle(const Family& family, const std::string& title)
{
    if (const size_t at = title.find(kAndLater); at != std::string::npos)
    {
        // Read in the C locale, whatever the program's locale is.
        double version = 0.0;
        // Only the part before the suffix is parsed: "78.0 and later" gives 78. Text that is not a
        // number leaves the version at 0.
        std::from_chars(title.data(), title.data() + at, version);
        return version;
    }
    // A prefix test accepts both "Latest version" and Internet Explorer's "Latest version (11.0)".
    if (title.starts_with(kLatestVersionTitle))
        return family.internetExplorer ? 11.0 : kLatestVersion;
    return 0.0;
}

void CompatibilityPaneModel::Load(const ScanOptionsRuleAccess& rules)
{
    compatibilityClass.Load(rules);
    for (Family& family : families)
    {
        family.version = TitleForVersion(
            family, rules.GetVersionFromForRuleCategory(family.box.categoryId, family.box.classCode));
        family.box.Load(rules);
    }
}

void CompatibilityPaneModel::Save(const ScanOptionsRuleAccess& rules) const
{
    compatibilityClass.Save(rules);
    for (const Family& family : families)
    {
        rules.SetVersionFrom(VersionForTitle(family, family.version), family.box.categoryId,
                             family.box.classCode);
        family.box.Save(rules);
    }
}
