#pragma once
// One checkpoint of the rule set: its id and texts, the category references
// that place it in rule classes, the XPath predicate over the annotated page
// copy that finds what breaks it, the messages it can give, the page-filter
// keys that let page checking skip it, and its state. Rules are persistent:
// saved documents keep the rules their issues refer to.
#include "Foundation/Archive/PersistentObj.h"
#include "Foundation/LogContext.h"
#include "Platform/StringTypes.h"
#include "Settings/RuleCategoryRef.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CPrefs;

// Page-filter keys of a rule or link-parsing rule; a 0 ends the list.
using RuleFilterKeys = std::array<uint32_t, 8>;

// Rule types.
inline constexpr int32_t kRuleTypeOrdinary = 0;
inline constexpr int32_t kRuleTypeParser = 1;
inline constexpr int32_t kRuleTypeDerived = 2;
inline constexpr int32_t kRuleTypeLinkCheck = 3;

// The class id whose references switch their rule on by themselves.
inline constexpr const char* kRuleTestClassId = "_RULETEST";

// One message a rule can give: texts and the XPath test ("/doc" for every
// page) that decides when it applies. Not stored in documents.
struct CRuleMessage
{
    utfstring m_description;
    utfstring m_help;
    utfstring m_detail;
    OsString m_test;
};

class CRule : public CPersistentObj
{
public:
    explicit CRule(int32_t type = kRuleTypeOrdinary) : m_type(type) {}
    CRule(const CRule&) = delete;
    CRule& operator=(const CRule&) = delete;
    ~CRule() override = default;

    // Schema 5; Read accepts 1 to 5 (a newer stored schema reads as 5).
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    long CountObjects() const override;
    uint32_t GetClassTag() const override { return MakeClassTag("Rule"); }
    uint16_t GetSchema() const override { return 5; }

    // A new rule of type 1 with the id and the given rule's help,
    // description, certainty and copies of its category references.
    static std::unique_ptr<CRule> CloneAs(const CRule& rule, const utfstring& id);
    // The detail with its one placeholder ("%s", "%d" and the like) replaced
    // by the argument and "%%" by "%". The detail is never handed to printf.
    utfstring FormatMessage(const char* argument) const;

    // 1 when the current crawl's settings ignore the rule, 2 when the global
    // settings do, else the rule's own state.
    int32_t GetState() const;
    // Sets the own state; 2 also ignores the rule in the global settings
    // (and no longer in the crawl's), 0 takes it out of both lists.
    void SetState(int32_t state);
    // 0 when a category reference switches the rule on, else 5.
    int32_t GetCategoryState() const;
    // GetState when that is not 0, else GetCategoryState; 0 means on.
    int32_t GetEffectiveState() const;
    // The smallest priority among the references whose category is on; 6
    // when there is none.
    int16_t GetPriority() const;

    void AddStoredCount(int64_t delta) { m_storedCount += delta; }
    void AddRunCount(int64_t delta) { m_runCount += delta; }

    // The first reference with the category id, or null.
    CRuleCategoryRef* FindCategoryRef(const utfstring& categoryId) const;
    // Takes the reference (null is ignored).
    void AddCategoryRef(std::unique_ptr<CRuleCategoryRef> reference);
    void AddMessage(const CRuleMessage& message) { m_messages.push_back(message); }
    const std::vector<std::unique_ptr<CRuleCategoryRef>>& GetCategoryRefs() const { return m_categoryRefs; }

    // Fills the keys from a space-separated filter text: "name" an element
    // name, "@name" an attribute name, "@name=value" an attribute value.
    static void ParseFilterKeys(const OsString& text, RuleFilterKeys& keys);

    int32_t m_type;
    int32_t m_pageScope = 0;
    int32_t m_rangeKind = 0;
    int32_t m_reserved = 0;
    int64_t m_storedCount = 0;
    int16_t m_certainty = 100;
    uint8_t m_ignoreLimits = 0;
    utfstring m_description;
    utfstring m_detail;
    utfstring m_id;
    utfstring m_targetUrl;
    // Sized, stored and read back; nothing fills them. Not owned.
    std::vector<CPersistentObj*> m_valueSlots{nullptr};
    utfstring m_help;
    int32_t m_owner = 0;
    OsString m_predicate;
    std::vector<CRuleMessage> m_messages;
    utfstring m_location;
    int32_t m_ownState = 0;
    int32_t m_stateScope = 1;
    uint8_t m_mimeMatch = 1;
    int64_t m_runCount = 0;
    int64_t m_checks = 0;
    int64_t m_filteredChecks = 0;
    RuleFilterKeys m_filterKeys{};
    CLogTimer m_timer;
    // The XPath steps the predicate took on the pages it was evaluated on,
    // from which page checking hands out the costliest predicates first.
    uint64_t m_predicateSteps = 0;
    // The parts of a page's link records the predicate reads, which page
    // checking works out once (0xFF until then).
    uint8_t m_linkRecordParts = 0xFF;
    // The site map address the start site's robots.txt names (set on the
    // rule SeoSitemapOrg only; the last Sitemap line wins). Kept for one
    // crawl, not stored in documents.
    utfstring m_sitemapUrl;

private:
    std::vector<std::unique_ptr<CRuleCategoryRef>> m_categoryRefs;
};

// The settings object of the crawl in progress, whose "Ignored Rule List"
// the rule states consult besides the global one; null outside a crawl.
// The crawl engine sets it for the crawl's lifetime.
void SetCurrentCrawlPrefs(CPrefs* prefs);
CPrefs* GetCurrentCrawlPrefs();

// wcstok over an OsString. The first call (a fresh state) records the separators and starts at the start
// index; later calls go on where the previous one stopped. Runs of separators are skipped. Answers false (and
// an empty token) when no token is left.
struct WideStrTokState
{
    bool m_started = false;
    OsString m_separators;
    size_t m_position = 0;
};
bool WideStrTok(OsString& token, WideStrTokState& state, const OsString& text, const wchar_t* separators,
                size_t start);
