// Reading link-parsing rules, statistics rules and presets from a rule
// file, and choosing presets.
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/RuleSet.h"

#include <cstdlib>

namespace
{

// An absent node and an empty one both give an empty text, so callers cannot tell them apart.
utfstring Text(const CXmlNode& node, const wchar_t* xpath)
{
    return OsToUtf8(node.GetValue(xpath, L""));
}

} // namespace

// Hands each enabled parselink element to AddParseLink, for either root shape. A new rule object
// is made per element, so filter keys and contexts do not carry over from the one before.
void CRuleSet::ReadParseLinks(const OsString&, const CXmlDoc& doc)
{
    if (!xmlDocGetRootElement(doc.GetDoc()))
        return;
    const CXmlNodeList elements =
        doc.SelectNodes(L"/ruleset/rules/parselink[not(@enabled) or @enabled!='false'] | "
                        L"/rules/parselink[not(@enabled) or @enabled!='false']");
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        const CXmlNode element = elements.GetItem(i);
        CParseLinkRule rule;
        rule.m_ruleId = Text(element, L"@ruleid");
        // The number is cut to eight bits, so 257 would become 1; an absent attribute gives 0.
        rule.m_linkType =
            static_cast<uint8_t>(std::strtol(Text(element, L"@link-type").c_str(), nullptr, 10));
        rule.m_parseInline = Text(element, L"@parse-inline") == "true" ? 1 : 0;
        // A rule that sets no depth of its own gets 12.
        rule.m_maxDepth = element.GetInt64(L"@max-depth", 12);
        rule.m_expectedMimeType = Text(element, L"@expected-mime-type");
        rule.m_nodePath = Text(element, L"node-path");
        rule.m_valueExpr = Text(element, L"value-expr");
        // One value-expr with the target srcdoc is enough to set the flag, wherever it stands
        // among the others.
        rule.m_srcdoc = element.SelectSingleNode(L"value-expr[@target='srcdoc']").IsEmpty() ? 0 : 1;
        const OsString filter = element.GetValue(L"node-path/@filter-any", L"");
        if (!filter.empty())
            CRule::ParseFilterKeys(filter, rule.m_filterKeys);
        const CXmlNodeList contexts = element.SelectNodes(L"context-expr");
        for (int j = 0; j < contexts.GetCount(); ++j)
        {
            const CXmlNode context = contexts.GetItem(j);
            // The name is the key, so a second context-expr with the same name replaces the first.
            rule.m_contexts[Text(context, L"@name")] = Text(context, L".");
        }
        AddParseLink(rule);
    }
}

// Works like ReadParseLinks but has no enabled test: each statsrule element is taken. Both
// expressions stay in the wide form that GetValue returns instead of being converted to UTF-8.
void CRuleSet::ReadStatsRules(const OsString&, const CXmlDoc& doc)
{
    if (!xmlDocGetRootElement(doc.GetDoc()))
        return;
    const CXmlNodeList elements = doc.SelectNodes(L"/ruleset/rules/statsrule | /rules/statsrule");
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        const CXmlNode element = elements.GetItem(i);
        CStatsRule rule;
        rule.m_ruleId = Text(element, L"@ruleid");
        rule.m_nodePath = element.GetValue(L"node-path", L"");
        rule.m_valueExpr = element.GetValue(L"value-expr", L"");
        AddStatsRule(rule);
    }
}

// Reads the preset groups, wherever in the document they stand, and applies the current preset of
// each. It has to run after ReadRules, because SelectPreset changes only categories that already
// exist.
void CRuleSet::ReadPresets(const OsString&, const CXmlDoc& doc)
{
    if (!xmlDocGetRootElement(doc.GetDoc()))
        return;
    const CXmlNodeList groups = doc.SelectNodes(L"//presets");
    for (int i = 0; i < groups.GetCount(); ++i)
    {
        const CXmlNode element = groups.GetItem(i);
        auto group = std::make_unique<CPresetGroup>(Text(element, L"@id"), Text(element, L"@currentpreset"));
        const CXmlNodeList presets = element.SelectNodes(L"preset");
        for (int j = 0; j < presets.GetCount(); ++j)
        {
            const CXmlNode presetElement = presets.GetItem(j);
            auto preset = std::make_unique<CPreset>();
            preset->m_id = Text(presetElement, L"@id");
            preset->m_name = Text(presetElement, L"name");
            const CXmlNodeList categories = presetElement.SelectNodes(L"category");
            for (int k = 0; k < categories.GetCount(); ++k)
            {
                const CXmlNode category = categories.GetItem(k);
                CPresetCategory setting;
                setting.m_classId = Text(category, L"@classid");
                setting.m_categoryId = Text(category, L"@categoryref");
                // Without the attribute the preset starts at version 0.
                setting.m_versionFrom = category.GetDouble(L"@fromVersion", 0.0);
                setting.m_state =
                    NormaliseRuleState(std::strtol(Text(category, L"@state").c_str(), nullptr, 10));
                preset->m_categories.push_back(setting);
            }
            group->AddPreset(std::move(preset));
        }
        // Copied first, because group is null after the next line. The key on that line can still
        // use group->m_id, since std::move is only a cast and the transfer happens in the
        // assignment. A group with the same id is replaced and its presets are freed.
        const utfstring current = group->m_currentPreset;
        m_presetGroups[group->m_id] = std::move(group);
        // SelectPreset searches m_presetGroups, so the group must be stored before this call.
        if (!current.empty())
            SelectPreset(current);
    }
}

// Makes a preset current in its group and copies its settings to the categories. An unknown id
// changes nothing. Categories that the preset does not list keep their values, so the result
// depends on what was set before.
void CRuleSet::SelectPreset(const utfstring& presetId)
{
    CPreset* preset = FindPreset(presetId);
    if (!preset)
        return;
    if (preset->m_group)
        preset->m_group->m_currentPreset = presetId;
    for (const CPresetCategory& setting : preset->m_categories)
    {
        CRuleCategory* category = FindCategory(setting.m_classId, setting.m_categoryId);
        // A preset may name categories that were never loaded; these are skipped. Fixed categories
        // keep both state and version.
        if (category && category->m_state != kRuleStateFixed)
        {
            category->m_state = setting.m_state;
            category->m_versionFrom = setting.m_versionFrom;
        }
    }
}

// The map keeps ownership: the pointer becomes invalid when the group is replaced or removed.
CPresetGroup* CRuleSet::FindPresetGroup(const utfstring& groupId) const
{
    const auto found = m_presetGroups.find(groupId);
    return found == m_presetGroups.end() ? nullptr : found->second.get();
}

// Preset ids are looked up across all groups, so they should be unique: with the same id in two
// groups, the first group in map order wins. The result is null if no group has it, and the preset
// stays owned by its group.
CPreset* CRuleSet::FindPreset(const utfstring& presetId) const
{
    for (const auto& [groupId, group] : m_presetGroups)
    {
        const auto found = group->m_presets.find(presetId);
        if (found != group->m_presets.end())
            return found->second.get();
    }
    return nullptr;
}
