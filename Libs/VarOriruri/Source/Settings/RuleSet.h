#pragma once
// The rule set: every check the program knows, loaded from the rule files of
// the rules folder. The main file "current.ruleset" holds the text
// "QRUL ROT13" and a zero byte, then one zlib stream of XML with root
// "ruleset"; every plain "*.rules.xml" beside it adds to what it loaded. The process has one instance,
// g_theRuleSet: engine start-up fills it, shut-down stores the user's class and category choices and empties
// it.
//
// No lock: loading, storing and reloading run on the main thread while no
// crawl runs; during a crawl the scan thread only reads.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"
#include "Foundation/Xml/XmlNode.h"
#include "Settings/ParseLinkRule.h"
#include "Settings/Preset.h"
#include "Settings/Rule.h"
#include "Settings/RuleClass.h"
#include "Settings/StatsRule.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CXmlDoc;
class CXmlNode;

// The header of the main rule file: "QRUL ROT13" and a zero byte.
inline constexpr char kRuleFileHeader[] = "QRUL ROT13";
inline constexpr size_t kRuleFileHeaderSize = 11;

// Inflates the zlib stream that follows the header of an open main rule
// file into data. Answers 0, or a zlib error: -1 a read error, -3 the data
// ended before the stream or is damaged, -4 out of memory (also when the
// text would pass the size limit).
int InflateRuleFile(FILE* file, std::string& data);

class CRuleSet : public CPersistentObj
{
public:
    using RuleMap = std::unordered_map<utfstring, std::unique_ptr<CRule>>;
    using ClassMap = std::map<utfstring, std::unique_ptr<CRuleClass>>;
    using PresetGroupMap = std::map<utfstring, std::unique_ptr<CPresetGroup>>;

    CRuleSet() = default;
    CRuleSet(const CRuleSet&) = delete;
    CRuleSet& operator=(const CRuleSet&) = delete;
    ~CRuleSet() override;

    // A stored rule set is the collection of its rules.
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override { return true; }
    long CountObjects() const override;
    uint32_t GetClassTag() const override { return MakeClassTag("RSet"); }
    uint16_t GetSchema() const override { return 1; }

    // Loads the main rule file of the settings, then every plain rule file
    // of the rules folder, then applies the stored choices. A file that
    // cannot be loaded is reported and the others are still loaded.
    void Init();
    // Stores the choices, then empties the set.
    void Term();
    // Empties the set and loads it again.
    void Reload();
    // Deletes every rule, link-parsing and statistics rule, class and preset
    // group. The class ids in use and the version stay.
    void Clear();
    // Whether anything is loaded.
    bool IsLoaded() const { return !m_rules.empty() || !m_classes.empty(); }

    // Loads a main rule file; with a version text that is not empty, only a
    // file of a later version. Answers true when loaded, with its version.
    bool LoadRuleFile(const OsString& path, utfstring& version);
    // Loads a plain rule file. Throws CReadError when it cannot be read or
    // parsed.
    void LoadPlainRuleFile(const OsString& path);

    // Readers of a loaded rule-file document (the path is for messages).
    void ReadRules(const OsString& path, const CXmlDoc& doc);
    void ReadParseLinks(const OsString& path, const CXmlDoc& doc);
    void ReadStatsRules(const OsString& path, const CXmlDoc& doc);
    void ReadPresets(const OsString& path, const CXmlDoc& doc);

    // The per-class and per-category choices kept in the settings.
    void ApplyStoredSettings();
    void StoreSettings();

    // Files the rule under its id and answers it. A rule it replaces stays
    // valid until the set is cleared.
    CRule* AddRule(std::unique_ptr<CRule> rule);
    CRule* FindRule(const utfstring& id) const;
    CRuleClass* FindClass(const utfstring& classId) const;
    CRuleClass* GetOrAddClass(const utfstring& classId, int32_t state);
    CRuleCategory* FindCategory(const utfstring& classId, const utfstring& categoryId) const;
    // The first category with the id, walking the classes in id order.
    CRuleCategory* FindCategoryById(const utfstring& categoryId) const;
    // The class that holds the category (first in id order), else the class
    // of a retired category id, else the empty text.
    utfstring ClassIdOfCategory(const utfstring& categoryId) const;
    void AddParseLink(const CParseLinkRule& rule);
    void AddStatsRule(const CStatsRule& rule);
    // Forgets what the last crawl found: the statistics rules' totals and
    // the site map address of robots.txt.
    void ResetCrawlResults();

    // Presets: makes the preset current in its group and applies its
    // category settings (fixed categories excepted).
    void SelectPreset(const utfstring& presetId);
    CPresetGroup* FindPresetGroup(const utfstring& groupId) const;
    CPreset* FindPreset(const utfstring& presetId) const;

    // Settings export and import as XML with root "prefs".
    void SaveSettings(utfstring& text) const;
    void LoadSettings(const utfstring& text);

    const utfstring& GetVersion() const { return m_version; }
    const RuleMap& GetRules() const { return m_rules; }
    const ClassMap& GetClasses() const { return m_classes; }
    const std::vector<std::unique_ptr<CParseLinkRule>>& GetParseLinks() const { return m_parseLinks; }
    const std::vector<std::unique_ptr<CStatsRule>>& GetStatsRules() const { return m_statsRules; }
    const std::map<utfstring, int64_t>& GetClassIdsInUse() const { return m_classIdsInUse; }
    const PresetGroupMap& GetPresetGroups() const { return m_presetGroups; }

private:
    // The category (or categoryref) and class elements of a document by
    // id, the first of each id in document order. Category elements are
    // those under "ruleset/rules" while the main file is read, else those
    // under a "rules" root; class elements are looked for under both.
    struct ElementIndex
    {
        std::unordered_map<utfstring, CXmlNode> m_categories;
        std::unordered_map<utfstring, CXmlNode> m_classes;
    };
    ElementIndex IndexElements(const CXmlDoc& doc) const;
    CXmlNode FindCategoryElement(const utfstring& categoryId) const;
    CXmlNode FindClassElement(const utfstring& classId) const;
    bool ReadCategoryRef(CRule& rule, const CXmlNode& usedBy, const CXmlNode& categoryElement,
                         utfstring& classId);
    void AddDerivedCategoryRef(CRuleClass* ruleClass, const CRuleCategoryRef& base, CRule& rule,
                               const utfstring& categoryId);
    // One rule element; null when the rule does not stay.
    std::unique_ptr<CRule> ReadRule(const CXmlNode& element);
    // The index of the document whose rules are being read.
    const ElementIndex* m_elementIndex = nullptr;
    void RecordClassIdsInUse();

    utfstring m_version;
    uint8_t m_mainFile = 0;
    RuleMap m_rules;
    // Rules replaced by a later rule with the same id; kept until Clear so
    // that pointers to them stay valid.
    std::vector<std::unique_ptr<CRule>> m_replacedRules;
    std::vector<std::unique_ptr<CParseLinkRule>> m_parseLinks;
    std::vector<std::unique_ptr<CStatsRule>> m_statsRules;
    ClassMap m_classes;
    std::map<utfstring, int64_t> m_classIdsInUse;
    PresetGroupMap m_presetGroups;
};

extern CRuleSet g_theRuleSet;
