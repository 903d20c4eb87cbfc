// The rule set: its containers, look-ups, stored form, start-up and
// shut-down, and the choices kept in the settings.
#include "Settings/RuleSet.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Error.h"
#include "Foundation/Files/FileFind.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Settings/Prefs.h"

#include <algorithm>
#include <utility>

// Holds the process's rule set and carries the user's choices between it and g_thePrefs. Init
// loads the main file, then the plain ones, and lays stored states, priorities, versions and
// presets over the loaded values; Term stores them again before emptying the set. The look-ups
// answer pointers to objects the set's maps own, so none may be used after Clear. An archive holds
// just the rules: classes and categories come from the rule files, and a reference read back finds
// its class through ClassIdOfCategory.
CRuleSet g_theRuleSet;

namespace
{

// Category ids of older rule files that the current ones may no longer
// define, with their classes.
constexpr std::pair<const char*, const char*> kRetiredCategories[] = {
    {"W3cHtml4", "W3C"},
    {"W3cXhtml1", "W3C"},
    {"W3cStyle", "W3C"},
    {"SeoWikipedia", "SEO"},
    {"LegPrivacyDirective", "LEG"},
    {"LegCopyright", "LEG"},
    {"LegCanSpam", "LEG"},
    {"LegDataProtectionDirective", "LEG"},
    {"ErrCrawlMax", "ERR"},
    {"BugNonStd", "BUG"},
    {"BugNetscape", "BUG"},
    {"BugTechQuirks", "BUG"},
};

} // namespace

CRuleSet::~CRuleSet()
{
    Clear();
}

void CRuleSet::Clear()
{
    m_rules.clear();
    m_replacedRules.clear();
    m_parseLinks.clear();
    m_statsRules.clear();
    m_classes.clear();
    m_presetGroups.clear();
}

void CRuleSet::Init()
{
    const OsString mainFile = g_thePrefs.m_ruleSetFile;
    utfstring version;
    if (LoadRuleFile(mainFile, version))
    {
        g_thePrefs.m_rulesLocation = 1;
        m_version = version;
    }
    else
    {
        CError error(kErrRuleFileLoad, "Libs/VarOriruri/Source/RuleSet", 1182);
        CError::Report(&error, kMessageBoxInformationToFront, mainFile.c_str());
    }

    // Plain rule files add to the main one. One that cannot be read is
    // reported and the others are still loaded.
    CFileFind finder;
    if (finder.FindFile((g_thePrefs.m_rulesDir + L"*.rules.xml").c_str()))
    {
        bool more;
        do
        {
            // Called before the path is asked for. Its answer concerns the files after this one,
            // so the loop tests it at the end and the last file is still loaded.
            more = finder.FindNextFile();
            const OsString path = finder.GetFilePath();
            try
            {
                LoadPlainRuleFile(path);
            }
            catch (CError* error)
            {
                g_theLog.Log(kLogError, "CRuleSet::Init: cannot load the rule file %ls\n", path.c_str());
                CError::Report(error, kMessageBoxInformationToFront, path.c_str());
                // Errors are thrown as pointers, so the handler has to release this one, after the
                // report has used it.
                CError::Release(error);
            }
        } while (more);
    }

    // Both steps wait for the last file, so that rules and categories added by plain files are
    // covered too.
    RecordClassIdsInUse();
    ApplyStoredSettings();
}

void CRuleSet::Term()
{
    // Has to come before Clear, which leaves no classes or groups to store.
    StoreSettings();
    Clear();
}

void CRuleSet::Reload()
{
    // Choices changed since the last StoreSettings are lost here; a caller that wants to keep them
    // stores them first. FactoryReset relies on this.
    Clear();
    Init();
}

void CRuleSet::RecordClassIdsInUse()
{
    for (const auto& [id, rule] : m_rules)
        for (const auto& reference : rule->GetCategoryRefs())
            m_classIdsInUse[reference->m_classId] = 6;
}

void CRuleSet::ApplyStoredSettings()
{
    if (!g_thePrefs.OpenStore())
        return;
    for (const auto& [classId, ruleClass] : m_classes)
    {
        if (ruleClass->m_state != kRuleStateFixed)
            ruleClass->m_state = g_thePrefs.GetRuleState(classId.c_str(), ruleClass->m_state);
        for (const auto& [categoryId, category] : ruleClass->m_categories)
        {
            if (category->m_state != kRuleStateFixed)
                category->m_state = g_thePrefs.GetRuleState(categoryId.c_str(), category->m_state);
            // Priority and version are taken over for fixed categories too; state 5 protects the
            // state alone.
            category->m_maxPriority = g_thePrefs.GetRulePriority(categoryId.c_str());
            category->m_versionFrom = g_thePrefs.GetRuleVersionFrom(categoryId.c_str());
        }
    }
    for (const auto& [groupId, group] : m_presetGroups)
    {
        const utfstring current = g_thePrefs.GetRuleText(groupId.c_str());
        // An empty text means no choice was stored, or it was reset, so the preset from loading
        // stands.
        if (!current.empty())
            group->m_currentPreset = current;
    }
    g_thePrefs.CloseStore();
}

void CRuleSet::StoreSettings()
{
    if (!g_thePrefs.OpenStore())
        return;
    for (const auto& [classId, ruleClass] : m_classes)
    {
        g_thePrefs.SetRuleState(classId.c_str(), ruleClass->m_state);
        for (const auto& [categoryId, category] : ruleClass->m_categories)
        {
            g_thePrefs.SetRuleState(categoryId.c_str(), category->m_state);
            g_thePrefs.SetRulePriority(categoryId.c_str(), category->m_maxPriority);
            g_thePrefs.SetRuleVersionFrom(categoryId.c_str(), category->m_versionFrom);
        }
    }
    for (const auto& [groupId, group] : m_presetGroups)
        g_thePrefs.SetRuleText(groupId.c_str(), group->m_currentPreset.c_str());
    g_thePrefs.CloseStore();
}

CRule* CRuleSet::AddRule(std::unique_ptr<CRule> rule)
{
    if (!rule)
        return nullptr;
    // The reference to the slot stays good through the next steps, since they change the replaced
    // list and not the map. The id is read here, before the rule is moved away.
    auto& held = m_rules[rule->m_id];
    if (held)
        m_replacedRules.push_back(std::move(held));
    held = std::move(rule);
    return held.get();
}

CRule* CRuleSet::FindRule(const utfstring& id) const
{
    const auto found = m_rules.find(id);
    return found == m_rules.end() ? nullptr : found->second.get();
}

CRuleClass* CRuleSet::FindClass(const utfstring& classId) const
{
    const auto found = m_classes.find(classId);
    return found == m_classes.end() ? nullptr : found->second.get();
}

CRuleClass* CRuleSet::GetOrAddClass(const utfstring& classId, int32_t state)
{
    auto& held = m_classes[classId];
    // The state counts only for a new class; one already held keeps its own.
    if (!held)
        held = std::make_unique<CRuleClass>(classId, state);
    return held.get();
}

CRuleCategory* CRuleSet::FindCategory(const utfstring& classId, const utfstring& categoryId) const
{
    const CRuleClass* ruleClass = FindClass(classId);
    return ruleClass ? ruleClass->FindCategory(categoryId) : nullptr;
}

CRuleCategory* CRuleSet::FindCategoryById(const utfstring& categoryId) const
{
    for (const auto& [classId, ruleClass] : m_classes)
        if (CRuleCategory* category = ruleClass->FindCategory(categoryId))
            return category;
    return nullptr;
}

utfstring CRuleSet::ClassIdOfCategory(const utfstring& categoryId) const
{
    for (const auto& [classId, ruleClass] : m_classes)
        if (ruleClass->FindCategory(categoryId))
            return classId;
    // Tried only after the loaded classes, so a category the files still define wins.
    // "SeoWikipedia" gives "SEO" even when no such class is loaded, and GetRuleClass then answers
    // null.
    for (const auto& [retired, classId] : kRetiredCategories)
        if (categoryId == retired)
            return classId;
    return {};
}

void CRuleSet::AddParseLink(const CParseLinkRule& rule)
{
    m_parseLinks.push_back(std::make_unique<CParseLinkRule>(rule));
}

void CRuleSet::AddStatsRule(const CStatsRule& rule)
{
    m_statsRules.push_back(std::make_unique<CStatsRule>(rule));
}

void CRuleSet::ResetCrawlResults()
{
    for (const auto& rule : m_statsRules)
        rule->m_total = 0;
    for (const auto& [id, rule] : m_rules)
        if (rule)
            rule->m_sitemapUrl.clear();
}

long CRuleSet::CountObjects() const
{
    // Starts at 1 for the set itself, so an empty set counts 1. Replaced rules, classes and
    // presets are left out, as they are in Write.
    long count = 1;
    for (const auto& [id, rule] : m_rules)
        count += rule->CountObjects();
    return count;
}

void CRuleSet::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CRuleSet::Read\n");
    // The set is not emptied first: rules read are added to those held, and one with the same id
    // replaces the held rule through AddRule.
    const uint32_t count = in.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i)
        // A damaged file may name one rule twice: the set takes it once.
        if (std::unique_ptr<CRule> rule = in.ReadOwnedObjectOf<CRule>())
            AddRule(std::move(rule));
}

void CRuleSet::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CRuleSet::Write\n");
    // Plain pointers are enough for writing, as the map keeps ownership. Their order is that of a
    // hash map, so nothing may depend on the order of rules in a file.
    std::vector<CRule*> rules;
    rules.reserve(m_rules.size());
    for (const auto& [id, rule] : m_rules)
        rules.push_back(rule.get());
    WriteColl(out, rules);
}

static CPersistentClass<CRuleSet> s_ruleSetClass;
