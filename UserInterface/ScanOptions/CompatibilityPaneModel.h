#pragma once
// The Compatibility checkpoints: the rule class "BUG" and, for each of
// eight browser families (a category of "BUG"), whether its checks run and
// from which version on. The window does not show them; it loads and saves
// them with the rest, so a save snaps each family's first version to a
// title of its drop-down.
#include "Platform/StringTypes.h"
#include "ScanOptions/RuleSwitch.h"

#include <array>
#include <string>
#include <vector>

class ScanOptionsRuleAccess;

struct CompatibilityPaneModel
{
    static constexpr const char* kAllVersionsTitle = "All versions";
    static constexpr const char* kLatestVersionTitle = "Latest version";
    // Internet Explorer's last version.
    static constexpr const char* kLatestInternetExplorerTitle = "Latest version (11.0)";

    struct Family
    {
        const char* name;
        RuleSwitch box;
        bool internetExplorer = false;
        // The drop-down's titles, and the chosen one.
        std::vector<std::string> versionTitles;
        std::string version;
        bool operator==(const Family&) const = default;
    };

    RuleSwitch compatibilityClass{"", "BUG"};
    // Internet Explorer, Edge, Firefox, Chrome, Safari, Opera, iPhone and iPad, Android.
    std::array<Family, 8> families = MakeFamilies();

    bool AreFamilyBoxesEnabled() const { return compatibilityClass.on; }
    bool IsFamilyDropDownEnabled(size_t family) const
    {
        return compatibilityClass.on && families.at(family).box.on;
    }

    void Load(const ScanOptionsRuleAccess& rules);
    void Save(const ScanOptionsRuleAccess& rules) const;

    // The title a family's drop-down shows for a first version.
    static std::string TitleForVersion(const Family& family, double versionFrom);
    // The first version a title stands for.
    static double VersionForTitle(const Family& family, const std::string& title);
    static std::array<Family, 8> MakeFamilies();

    bool operator==(const CompatibilityPaneModel&) const = default;
};
