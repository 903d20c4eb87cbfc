// Settings export and import: the class, category, preset and rule choices
// of the rule set with the check settings of the global settings object, as
// an XML document with root "prefs".
#include "Foundation/Text/Escaping.h"
#include "Foundation/Text/FormatString.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/WinPort.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/AutoLogin.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleSpelling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Every text that goes into the document, ids included, is escaped, so that
// whatever the rule files and the user wrote reads back.
utfstring Escaped(const utfstring& text)
{
    return EscapeXml(text.c_str(), kEscapeXmlUtf8);
}

// Joins the entries with line breaks and escapes the result as a whole. AddLines reverses this; as
// it splits at either character, it does not matter if an XML parser reduces the pair to a single
// line feed. An entry that contains a line break itself comes back as two.
utfstring Joined(const CPrefsUtfStrList& list)
{
    utfstring text;
    for (size_t i = 0; i < list.m_value.size(); ++i)
    {
        if (i > 0)
            text += "\r\n";
        text += list.m_value[i];
    }
    return Escaped(text);
}

// %g keeps six significant digits: 10.25 stays 10.25, while 1234567 becomes 1.23457e+06.
utfstring Real(double value)
{
    return FormatString("%g", value);
}

// The name goes into the tags unescaped, so it must be a valid element name.
utfstring Element(const char* name, int64_t value)
{
    return "<" + utfstring(name) + ">" + std::to_string(value) + "</" + name + ">";
}

// These rules carry settings of their own, so they are written in any state. Without them
// LoadSettings would empty both keyword lists and set the page weight to 0.
constexpr const char* kAlwaysWritten[] = {"ErrKeyword", "ErrRequired", "ErrPageWeight", "ErrSpellingError"};

// Splits a list text at its line breaks and hands every trimmed, non-empty
// entry to the adder.
template <class Adder> void AddLines(const utfstring& text, Adder add)
{
    // StrTok writes into the text it splits, hence the copy.
    std::string buffer = text;
    char* state = nullptr;
    for (char* piece = StrTok(buffer.data(), "\r\n", &state); piece; piece = StrTok(nullptr, "\r\n", &state))
    {
        std::string entry = piece;
        const char* blanks = " \t\n\f\r";
        const size_t first = entry.find_first_not_of(blanks);
        // A line of blanks only is dropped here, before substr could be given npos as its start.
        if (first == std::string::npos)
            continue;
        // For "  foo bar " the first non-blank is at 2 and the last at 8, so 7 characters remain:
        // "foo bar".
        entry = entry.substr(first, entry.find_last_not_of(blanks) - first + 1);
        add(entry.c_str());
    }
}

// The text of what the expression selects; found tells whether anything was.
utfstring Lookup(const CXmlNode& root, const wchar_t* xpath, bool* found = nullptr)
{
    const CXmlNode node = root.SelectSingleNode(xpath);
    // The returned text is empty both for a missing node and for one without text; found is the
    // way to tell them apart.
    if (found)
        *found = !node.IsEmpty();
    return node.IsEmpty() ? utfstring() : OsToUtf8(root.GetValue(xpath, L""));
}

// A number element: atoll of its text, or the current value when absent.
int64_t Number(const CXmlNode& root, const wchar_t* xpath, int64_t current)
{
    bool found = false;
    const utfstring text = Lookup(root, xpath, &found);
    // An element that is present but empty counts as found and gives 0, not the current value.
    return found ? std::atoll(text.c_str()) : current;
}

} // namespace

// Writes rule set and check settings as one document and replaces what text held. The element and
// attribute names are those LoadSettings looks up, so a name has to be changed in both places.
void CRuleSet::SaveSettings(utfstring& text) const
{
    const CPrefs& prefs = g_thePrefs;
    text = "<prefs><classes>";
    for (const auto& [classId, ruleClass] : m_classes)
    {
        if (!ruleClass)
            continue;
        text += "<class name='" + Escaped(classId) + "' state='" + std::to_string(ruleClass->m_state) + "' >";
        // Some settings are stored inside the class they belong to. They are written only if that
        // class exists in the rule set.
        if (classId == "SEO")
            text += "<keywords>" + Joined(prefs.m_seoKeywords) + "</keywords>";
        if (classId == "ACC")
            text += Element("minreadingage", prefs.m_minReadingAge.m_value);
        for (const auto& [categoryId, category] : ruleClass->m_categories)
            text += "<category name='" + Escaped(categoryId) + "' state='" +
                    std::to_string(category->m_state) + "' maxpriority='" +
                    std::to_string(category->m_maxPriority) + "' version-from='" +
                    Real(category->m_versionFrom) + "' version-to='" + Real(category->m_versionTo) + "' />";
        text += "</class>";
    }
    text += "</classes>";

    // Only ids, names and the current choice are written, not the category settings of a preset.
    // LoadSettings uses just the current id and takes the settings from the loaded rule files.
    for (const auto& [groupId, group] : m_presetGroups)
    {
        text +=
            "<presets id='" + Escaped(groupId) + "' currentpreset='" + Escaped(group->m_currentPreset) + "'>";
        for (const auto& [presetId, preset] : group->m_presets)
            text += "<preset id='" + Escaped(presetId) + "'><name>" + Escaped(preset->m_name) +
                    "</name></preset>";
        text += "</presets>";
    }

    text += "<rules>";
    for (const auto& entry : m_rules)
    {
        const auto& ruleId = entry.first;
        const int32_t state = entry.second->GetState();
        const bool always = std::any_of(std::begin(kAlwaysWritten), std::end(kAlwaysWritten),
                                        [&ruleId](const char* id) { return ruleId == id; });
        // Of the remaining rules only the ignored ones are written, so the document lists
        // departures from the usual state.
        if (state != kRuleStateIgnored && state != kRuleStateIgnoredForCrawl && !always)
            continue;
        text += "<rule ruleid='" + Escaped(ruleId) + "' state='" + std::to_string(state) + "' >";
        if (ruleId == "ErrKeyword")
            text += "<keywords>" + Joined(prefs.m_errKeywords) + "</keywords>";
        else if (ruleId == "ErrRequired")
            text += "<keywords>" + Joined(prefs.m_requiredKeywords) + "</keywords>";
        else if (ruleId == "ErrPageWeight")
            text += Element("max", prefs.m_maxPageWeight.m_value);
        else if (ruleId == "ErrSpellingError")
        {
            text += "<options ignoreCapitalized='";
            // LoadSettings sets or clears this same bit and leaves the other spelling options
            // alone.
            text += (prefs.m_spellingOptions.m_value & 4) ? "1" : "0";
            text += "'/>";
            const utfstring selected = OsToUtf8(prefs.m_spellingLanguage.m_value);
            // All installed dictionaries are listed, with the chosen one marked. If the chosen
            // language is not installed, none is marked as selected.
            for (const CSpellingDictionaryInfo& dictionary : GetInstalledSpellingDictionaries())
                text += "<language lang='" + Escaped(dictionary.m_language) + "' " +
                        (dictionary.m_language == selected ? "selected='true' " : "selected='false' ") + ">" +
                        Escaped(dictionary.m_displayName) + "</language>\n";
        }
        text += "</rule>";
    }
    text += "</rules>";

    text += "<blocks>" + Joined(prefs.m_blockedURLs) + "</blocks>";
    text += "<additionalDomains>" + Joined(prefs.m_additionalDomains) + "</additionalDomains>";
    // Comparing with 0 reduces the setting to 0 or 1; the fields written without a comparison can
    // hold other numbers and keep them.
    text += Element("useRobotsProtocol", prefs.m_useREP.m_value != 0);
    text += Element("maxIssueCount", prefs.m_maxIssueCount.m_value);
    text += Element("maxLocationCount", prefs.m_maxLocationCount.m_value);
    text += Element("maxExternalPageCount", prefs.m_maxExternalPageCount.m_value);
    text += Element("useParamTags", prefs.m_useParamTags.m_value != 0);
    text += Element("parseJavaScript", prefs.m_useJavaScript.m_value);
    text += Element("visitSubDomains", prefs.m_visitSubDomains.m_value != 0);
    // 0, 1 or 2 (Basic over plain http allowed): the value as it stands.
    text += Element("autoLogin", prefs.m_autoLogin.m_value);
    text += Element("domReadyDelay", prefs.m_domReadyDelay.m_value);
    text += Element("pageDelay", prefs.m_pageDelay.m_value);
    text += Element("pageTimeout", prefs.m_pageTimeout.m_value);
    text += Element("crawlDepth", prefs.m_crawlDepth.m_value);

    text += "<userAgents>";
    for (int64_t ua = 0; ua <= 2; ++ua)
    {
        OsString agent;
        prefs.GetUserAgent(agent, ua);
        text += "<userAgent ua='" + std::to_string(ua) + "'";
        // The mark is the attribute itself, and its value is empty: LoadSettings tests only
        // whether it is present.
        if (ua == prefs.m_userAgent.m_value)
            text += " selected=''";
        text += ">" + Escaped(OsToUtf8(agent)) + "</userAgent>";
    }
    text += "</userAgents></prefs>";
}

// Applies a settings document to the rule set and the global settings. An exception from LoadXML
// reaches the caller before anything has changed. Classes, categories and rules the rule set does
// not know are skipped, so the rule files must be loaded first. Missing elements are not treated
// alike: some settings keep their value, others are emptied or set to 0.
void CRuleSet::LoadSettings(const utfstring& text)
{
    CXmlDoc doc;
    doc.LoadXML(text);
    const CXmlNode root = CXmlNode::FromDoc(doc);
    CPrefs& prefs = g_thePrefs;

    // Classes and categories the rule set knows; fixed states stay.
    const CXmlNodeList classes = root.SelectNodes(L"/prefs/classes/class");
    for (int i = 0; i < classes.GetCount(); ++i)
    {
        const CXmlNode classElement = classes.GetItem(i);
        CRuleClass* ruleClass = FindClass(Lookup(classElement, L"@name"));
        if (!ruleClass)
            continue;
        // The state in the document passes through NormaliseRuleState, as it does when rule files
        // are read.
        if (ruleClass->m_state != kRuleStateFixed)
            ruleClass->m_state =
                NormaliseRuleState(std::strtol(Lookup(classElement, L"@state").c_str(), nullptr, 10));
        const CXmlNodeList categories = classElement.SelectNodes(L"category");
        for (int j = 0; j < categories.GetCount(); ++j)
        {
            const CXmlNode element = categories.GetItem(j);
            const utfstring maxPriority = Lookup(element, L"@maxpriority");
            const double versionFrom = element.GetDouble(L"@version-from", 0.0);
            CRuleCategory* category = ruleClass->FindCategory(Lookup(element, L"@name"));
            if (!category)
                continue;
            // The fixed test guards the state only; priority and version are taken over for fixed
            // categories too.
            if (category->m_state != kRuleStateFixed)
                category->m_state =
                    NormaliseRuleState(std::strtol(Lookup(element, L"@state").c_str(), nullptr, 10));
            // An absent or empty priority keeps the current one, whereas an absent version has
            // already become 0 above.
            if (!maxPriority.empty())
                category->m_maxPriority = static_cast<int16_t>(std::strtol(maxPriority.c_str(), nullptr, 10));
            category->m_versionFrom = versionFrom;
        }
    }

    const CXmlNodeList groups = root.SelectNodes(L"/prefs/presets");
    for (int i = 0; i < groups.GetCount(); ++i)
    {
        const utfstring current = Lookup(groups.GetItem(i), L"@currentpreset");
        // Runs after the category states above, so for a category that the preset lists, the
        // preset's state and version replace those just read. An id without a matching preset has
        // no effect.
        if (!current.empty())
            SelectPreset(current);
    }

    const CXmlNodeList rules = root.SelectNodes(L"/prefs/rules/rule");
    for (int i = 0; i < rules.GetCount(); ++i)
    {
        const CXmlNode element = rules.GetItem(i);
        // Rules that the document does not name keep their present state.
        if (CRule* rule = FindRule(Lookup(element, L"@ruleid")))
            rule->SetState(NormaliseRuleState(std::strtol(Lookup(element, L"@state").c_str(), nullptr, 10)));
    }

    // The three keyword lists are replaced, not extended: each is cleared even if the document has
    // no such element, and then stays empty.
    prefs.m_seoKeywords.m_value.clear();
    AddLines(Lookup(root, L"/prefs/classes/class[ @name='SEO' ]/keywords"),
             [&](const char* entry) { prefs.AddSeoKeyword(entry); });
    prefs.m_errKeywords.m_value.clear();
    AddLines(Lookup(root, L"/prefs/rules/rule[ @ruleid='ErrKeyword' ]/keywords"),
             [&](const char* entry) { prefs.AddErrorKeyword(entry); });
    prefs.m_requiredKeywords.m_value.clear();
    AddLines(Lookup(root, L"/prefs/rules/rule[ @ruleid='ErrRequired' ]/keywords"),
             [&](const char* entry) { prefs.AddRequiredKeyword(entry); });

    // These two fall back to 0 when absent, unlike the numbers further down, which keep their
    // current value.
    prefs.m_maxPageWeight.m_value = Number(root, L"/prefs/rules/rule[ @ruleid='ErrPageWeight' ]/max", 0);
    prefs.m_minReadingAge.m_value = Number(root, L"/prefs/classes/class[ @name='ACC' ]/minreadingage", 0);

    // Takes the language marked as selected, or one whose lang equals the lang attribute of the
    // rule element itself. If neither exists, the setting becomes empty.
    prefs.m_spellingLanguage.m_value =
        Utf8ToOs(Lookup(root, L"/prefs/rules/rule[ @ruleid='ErrSpellingError' ]/language[ @selected='true' "
                              L"or @lang=../@lang ]/@lang"));
    if (Lookup(root, L"/prefs/rules/rule[ @ruleid='ErrSpellingError' ]/options/@ignoreCapitalized") == "1")
        prefs.m_spellingOptions.m_value |= 4;
    else
        prefs.m_spellingOptions.m_value &= ~int64_t{4};
    // Words are added to the user's dictionary; those already in it are not cleared first.
    AddLines(Lookup(root, L"/prefs/rules/rule[ @ruleid='ErrSpellingError' ]/words"),
             [](const char* entry) { AddUserDictionaryWord(GetUserSpellingDictionary(), Utf8ToOs(entry)); });

    prefs.m_blockedURLs.m_value.clear();
    AddLines(Lookup(root, L"/prefs/blocks"), [&](const char* entry) { prefs.AddBlockedUrl(entry); });
    const utfstring domains = Lookup(root, L"/prefs/additionalDomains");
    // An absent or empty element keeps the current domains, whereas the blocked URLs above are
    // cleared in any case.
    if (!domains.empty())
    {
        prefs.m_additionalDomains.m_value.clear();
        AddLines(domains, [&](const char* entry) { prefs.AddSubsiteUrl(entry); });
    }

    prefs.m_maxIssueCount.m_value = Number(root, L"/prefs/maxIssueCount", prefs.m_maxIssueCount.m_value);
    prefs.m_maxLocationCount.m_value =
        Number(root, L"/prefs/maxLocationCount", prefs.m_maxLocationCount.m_value);
    prefs.m_maxExternalPageCount.m_value =
        Number(root, L"/prefs/maxExternalPageCount", prefs.m_maxExternalPageCount.m_value);
    // Number returns the current value for an absent element, so the comparison leaves a setting
    // of 0 or 1 as it was and turns other numbers into 1.
    prefs.m_useREP.m_value = Number(root, L"/prefs/useRobotsProtocol", prefs.m_useREP.m_value) != 0;
    prefs.m_useParamTags.m_value = Number(root, L"/prefs/useParamTags", prefs.m_useParamTags.m_value) != 0;
    prefs.m_useJavaScript.m_value = Number(root, L"/prefs/parseJavaScript", prefs.m_useJavaScript.m_value);
    prefs.m_visitSubDomains.m_value =
        Number(root, L"/prefs/visitSubDomains", prefs.m_visitSubDomains.m_value) != 0;
    // Older documents wrote 1 or 0; any other value than 0 and 2 means on.
    const int64_t autoLogin = Number(root, L"/prefs/autoLogin", prefs.m_autoLogin.m_value);
    // A document with 7 gives 1, while 0 and 2 pass unchanged.
    prefs.m_autoLogin.m_value =
        autoLogin == kAutoLoginOff || autoLogin == kAutoLoginAllowPlainBasic ? autoLogin : 1;
    // Derived from the line for parseJavaScript, so it must stay behind it.
    prefs.m_runJavaScript.m_value = prefs.m_useJavaScript.m_value != 0;
    prefs.m_domReadyDelay.m_value = Number(root, L"/prefs/domReadyDelay", prefs.m_domReadyDelay.m_value);
    prefs.m_pageDelay.m_value = Number(root, L"/prefs/pageDelay", prefs.m_pageDelay.m_value);
    prefs.m_pageTimeout.m_value = Number(root, L"/prefs/pageTimeout", prefs.m_pageTimeout.m_value);
    prefs.m_crawlDepth.m_value = Number(root, L"/prefs/crawlDepth", prefs.m_crawlDepth.m_value);
    // SaveSettings writes no profiles element, so a document it produced leaves the canvas size
    // unchanged.
    prefs.m_canvasWidth.m_value =
        Number(root, L"/prefs/profiles/profile/@width", prefs.m_canvasWidth.m_value);
    prefs.m_canvasHeight.m_value =
        Number(root, L"/prefs/profiles/profile/@height", prefs.m_canvasHeight.m_value);

    const utfstring agent = Lookup(root, L"/prefs/userAgents/userAgent[@selected]");
    // No marked agent, or one with an empty text, leaves the user agent settings as they are.
    if (!agent.empty())
    {
        const int64_t ua =
            Number(root, L"/prefs/userAgents/userAgent[@selected]/@ua", prefs.m_userAgent.m_value);
        // The unsigned cast turns -1 into a very large number, so one comparison also refuses it.
        // 2 stands for a custom text and is handled below together with the refused values.
        if (static_cast<uint32_t>(ua) <= 3 && ua != 2)
        {
            prefs.m_userAgent.m_value = ua;
        }
        else
        {
            prefs.m_userAgent.m_value = 2;
            // Only in this branch is the text from the document used, and it goes through
            // SanitizeUserAgent before it is stored. For the other choices the number alone is
            // kept.
            OsString custom = Utf8ToOs(agent);
            SanitizeUserAgent(custom);
            prefs.m_userAgentString.m_value = custom;
        }
    }
}
