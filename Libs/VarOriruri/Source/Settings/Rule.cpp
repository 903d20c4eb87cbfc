// Rules: states, priorities, filter keys, messages and the stored form.
#include "Settings/Rule.h"

#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/FilterKey.h"
#include "Settings/Prefs.h"
#include "Settings/RuleClass.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{

// Decides whether a rule is on, formats its message, hashes filter texts into keys, and reads and
// writes rules in saved documents. GetEffectiveState asks GetState first, which consults the
// crawl's ignore list and then the global one, and turns to the category references only when that
// answers on. SetState edits the same two lists, matched by rule id, through g_thePrefs and the
// crawl pointer kept here. Read and Write share one field order, with older layouts handled by
// branches in Read.
std::atomic<CPrefs*> s_crawlPrefs{nullptr};

// The most value slots an old document's range kind may ask for.
constexpr int64_t kMaxValueSlots = 100000;

bool IsListed(const CPrefs* prefs, const utfstring& id)
{
    return prefs && CPrefs::IndexOfUtf8(prefs->m_ignoredRules, id.c_str()) >= 0;
}

void Unlist(CPrefs* prefs, const utfstring& id)
{
    // Removes each copy of the id, since a single one left behind would still make IsListed answer
    // true.
    if (prefs)
        std::erase(prefs->m_ignoredRules.m_value, id);
}

size_t SlotCount(int32_t rangeKind)
{
    int64_t count = 1;
    switch (rangeKind)
    {
    case 1:
        count = static_cast<int64_t>(g_thePrefs.m_seoKeywords.m_value.size());
        break;
    case 2:
        count = g_thePrefs.m_maxLocationCount.m_value;
        break;
    case 3:
        count = static_cast<int64_t>(g_thePrefs.m_errKeywords.m_value.size());
        break;
    case 4:
        count = static_cast<int64_t>(g_thePrefs.m_requiredKeywords.m_value.size());
        break;
    default:
        break;
    }
    // Kinds other than 1 to 4 keep one slot. The clamp turns a negative setting into 0 and holds a
    // huge one to 100000, so the later assign cannot ask for an absurd size.
    return static_cast<size_t>(std::clamp<int64_t>(count, 0, kMaxValueSlots));
}

// The length of the printf conversion at text[start] (a "%"), or 0 when
// there is none there.
size_t ConversionLength(const utfstring& text, size_t start)
{
    // Passes over flags, width and precision, then length modifiers, and needs a conversion letter
    // after them. "%5.2lf" gives 6; "%)" gives 0.
    size_t i = start + 1;
    while (i < text.size() && std::strchr("-+ #0123456789.", text[i]))
        ++i;
    while (i < text.size() && std::strchr("hlLqjzt", text[i]))
        ++i;
    if (i < text.size() && std::strchr("sdiuxXcfgeEG", text[i]))
        return i + 1 - start;
    return 0;
}

} // namespace

uint32_t MakeFilterKey(std::string_view text, uint32_t multiplier)
{
    // djb2 over the bytes taken as unsigned, modulo 2^32.
    uint32_t hash = 5381;
    // Bytes are read as unsigned so that those from 0x80 up add the same amount on platforms where
    // char is signed. For "a" the hash is 5381 * 33 + 97 = 177670, before the multiplier.
    for (const unsigned char byte : text)
        hash = hash * 33 + byte;
    // A 0 ends a key list, so a hash of 0 yields the multiplier instead of a product that would be
    // 0.
    return hash == 0 ? multiplier : hash * multiplier;
}

void SetCurrentCrawlPrefs(CPrefs* prefs)
{
    s_crawlPrefs.store(prefs);
}

CPrefs* GetCurrentCrawlPrefs()
{
    return s_crawlPrefs.load();
}

std::unique_ptr<CRule> CRule::CloneAs(const CRule& rule, const utfstring& id)
{
    auto clone = std::make_unique<CRule>(kRuleTypeParser);
    clone->m_id = id;
    clone->m_help = rule.m_help;
    clone->m_description = rule.m_description;
    clone->m_certainty = rule.m_certainty;
    // A rule owns its references, so the clone needs its own copies and cannot share the pointers.
    for (const auto& reference : rule.m_categoryRefs)
        clone->AddCategoryRef(std::make_unique<CRuleCategoryRef>(*reference));
    return clone;
}

utfstring CRule::FormatMessage(const char* argument) const
{
    const utfstring value = argument ? argument : "";
    utfstring result;
    result.reserve(m_detail.size() + value.size());
    bool substituted = false;
    for (size_t i = 0; i < m_detail.size();)
    {
        if (m_detail[i] != '%')
        {
            result += m_detail[i++];
            continue;
        }
        if (i + 1 < m_detail.size() && m_detail[i + 1] == '%')
        {
            result += '%';
            i += 2;
            continue;
        }
        const size_t length = ConversionLength(m_detail, i);
        // With the argument "3", the detail "%d of %d, 5%%" becomes "3 of %d, 5%": the first
        // conversion is replaced, the second is copied unchanged, and the doubled sign was handled
        // above.
        if (length == 0 || substituted)
        {
            // Not a placeholder, or a second one: kept as written.
            result.append(m_detail, i, length == 0 ? 1 : length);
            i += length == 0 ? 1 : length;
            continue;
        }
        // The argument goes in as it is: width and precision have no effect on it, and a "%"
        // inside it is not scanned again.
        result += value;
        substituted = true;
        i += length;
    }
    return result;
}

int32_t CRule::GetState() const
{
    // The crawl's list is asked first, so a rule on both lists reports the crawl state. Neither
    // list alters m_ownState, which shows again once the id is off both.
    if (IsListed(GetCurrentCrawlPrefs(), m_id))
        return kRuleStateIgnoredForCrawl;
    if (IsListed(&g_thePrefs, m_id))
        return kRuleStateIgnored;
    return m_ownState;
}

void CRule::SetState(int32_t state)
{
    m_ownState = state;
    if (state == kRuleStateIgnored)
    {
        g_thePrefs.AddIgnoredRule(m_id.c_str());
        // Without this, GetState would go on answering with the crawl state, which it checks
        // before the global list.
        Unlist(GetCurrentCrawlPrefs(), m_id);
    }
    else if (state == kRuleStateOn)
    {
        // Both lists must lose the id, because either one overrides the own state just set. Other
        // state values leave the lists alone.
        Unlist(&g_thePrefs, m_id);
        Unlist(GetCurrentCrawlPrefs(), m_id);
    }
}

int32_t CRule::GetCategoryState() const
{
    for (const auto& reference : m_categoryRefs)
    {
        const CRuleClass* ruleClass = reference->GetRuleClass();
        const CRuleCategory* category = reference->GetCategory();
        // One admitted reference is enough. The class must be on here, whereas GetPriority looks
        // at the category's state.
        if (ruleClass && category && reference->Admits(*category) && ruleClass->m_state == kRuleStateOn)
            return kRuleStateOn;
        // This compares only the id, so the reference works even when its class or category cannot
        // be found.
        if (reference->m_classId == kRuleTestClassId)
            return kRuleStateOn;
    }
    return kRuleStateFixed;
}

int32_t CRule::GetEffectiveState() const
{
    const int32_t state = GetState();
    return state != kRuleStateOn ? state : GetCategoryState();
}

int16_t CRule::GetPriority() const
{
    int16_t priority = 6;
    for (const auto& reference : m_categoryRefs)
    {
        const CRuleClass* ruleClass = reference->GetRuleClass();
        if (!ruleClass)
            continue;
        const CRuleCategory* category = ruleClass->FindCategory(reference->m_categoryId);
        // With priorities 3 and 1 and both categories on, the result is 1; with the second
        // category off, it is 3.
        if (category && category->m_state == kRuleStateOn)
            priority = std::min(priority, reference->m_priority);
    }
    return priority;
}

CRuleCategoryRef* CRule::FindCategoryRef(const utfstring& categoryId) const
{
    for (const auto& reference : m_categoryRefs)
        if (reference->m_categoryId == categoryId)
            return reference.get();
    return nullptr;
}

void CRule::AddCategoryRef(std::unique_ptr<CRuleCategoryRef> reference)
{
    if (reference)
        m_categoryRefs.push_back(std::move(reference));
}

void CRule::ParseFilterKeys(const OsString& text, RuleFilterKeys& keys)
{
    // Zeroing first ends a short list by itself. Eight keys leave no 0 at the end, so a reader
    // must also stop at the array's size.
    keys.fill(0);
    WideStrTokState state;
    OsString token;
    size_t n = 0;
    while (WideStrTok(token, state, text, L" ", 0))
    {
        uint32_t key;
        const utfstring bytes = OsToUtf8(token);
        if (bytes[0] == '@')
        {
            const size_t equals = bytes.find('=');
            // "@rel=nofollow" hashes only "nofollow", with the value multiplier; the attribute
            // name plays no part in the key. The different multipliers keep equal texts of
            // different kinds apart.
            if (equals != utfstring::npos)
                key = MakeFilterKey(std::string_view(bytes).substr(equals + 1), kFilterKeyValue);
            else
                key = MakeFilterKey(std::string_view(bytes).substr(1), kFilterKeyAttributeName);
        }
        else
        {
            key = MakeFilterKey(bytes, kFilterKeyElementName);
        }
        // Tokens after the eighth are still parsed but dropped.
        if (n < keys.size())
            keys[n] = key;
        ++n;
    }
}

long CRule::CountObjects() const
{
    return 1 + static_cast<long>(m_categoryRefs.size());
}

void CRule::Read(CObjIStream& in)
{
    g_theLog.Log(kLogTrace, "CRule::Read\n");
    const uint16_t schema = std::min<uint16_t>(in.GetStoredSchema(this), 5);
    m_type = in.ReadShort();
    m_pageScope = in.ReadShort();
    m_rangeKind = in.ReadShort();
    in.ReadShort(); // reserved
    m_storedCount = in.ReadLong();
    m_certainty = in.ReadShort();
    m_runCount = 0;
    if (schema >= 3)
    {
        in.ReadStringUtf8(); // the first reference's class id, derived again on reading
        m_description = in.ReadStringUtf8();
        m_detail = in.ReadStringUtf8();
    }
    else
    {
        // Schemas 1 and 2 hold a single reference inline among the rule's own fields, so it is
        // rebuilt here in their order.
        auto reference = std::make_unique<CRuleCategoryRef>();
        reference->m_priority = in.ReadShort();
        reference->m_classId = in.ReadStringUtf8();
        reference->m_categoryId = in.ReadStringUtf8();
        m_description = in.ReadStringUtf8();
        m_detail = in.ReadStringUtf8();
        reference->m_reference = in.ReadStringUtf8();
        reference->m_name = in.ReadStringUtf8();
        reference->m_bookmark = in.ReadStringUtf8();
        AddCategoryRef(std::move(reference));
    }
    m_id = in.ReadStringUtf8();
    m_targetUrl = in.ReadStringUtf8();
    if (schema >= 2)
    {
        // No kind of slot object is defined: what a file keeps there is
        // read past, and every slot is empty.
        std::vector<CPersistentObj*> slots;
        ReadColl(in, slots);
        m_valueSlots.assign(slots.size(), nullptr);
    }
    else
    {
        // Schema 1 keeps one object here and no slot count, so the count comes from the current
        // settings.
        in.ReadObject();
        m_valueSlots.assign(SlotCount(m_rangeKind), nullptr);
    }
    // The older schemas end here; their reference was already added above.
    if (schema <= 2)
        return;
    const uint32_t count = in.ReadCount(4);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A damaged file may name one object twice: the rule owns it once.
        if (std::unique_ptr<CRuleCategoryRef> reference = in.ReadOwnedObjectOf<CRuleCategoryRef>())
            m_categoryRefs.push_back(std::move(reference));
    }
    m_help = in.ReadStringUtf8();
    if (schema >= 4)
        m_owner = in.ReadShort();
    if (schema >= 5)
        m_ignoreLimits = in.ReadByte();
}

void CRule::Write(CObjOStream& out)
{
    g_theLog.Log(kLogTrace, "CRule::Write\n");
    // The order must match Read's path for the newest schema. A new field goes at the end, with
    // GetSchema and the cap in Read raised and a schema check around its reading.
    out.WriteShort(static_cast<int16_t>(m_type));
    out.WriteShort(static_cast<int16_t>(m_pageScope));
    out.WriteShort(static_cast<int16_t>(m_rangeKind));
    out.WriteShort(0);
    out.WriteLong(static_cast<long>(m_storedCount));
    out.WriteShort(m_certainty);
    // Read discards this text, but it must be written, even if empty, to keep the following fields
    // aligned.
    out.WriteString(m_categoryRefs.empty() ? utfstring() : m_categoryRefs.front()->m_classId);
    out.WriteStringUtf8(m_description);
    out.WriteStringUtf8(m_detail);
    out.WriteString(m_id);
    out.WriteStringUtf8(m_targetUrl);
    WriteColl(out, m_valueSlots);
    out.WriteInt(static_cast<int32_t>(m_categoryRefs.size()));
    for (const auto& reference : m_categoryRefs)
        out.WriteObject(reference.get());
    out.WriteStringUtf8(m_help);
    out.WriteShort(static_cast<int16_t>(m_owner));
    out.WriteByte(m_ignoreLimits);
}

bool WideStrTok(OsString& token, WideStrTokState& state, const OsString& text, const wchar_t* separators,
                size_t start)
{
    // Separators and start count only on the first call with a state, so a different text needs a
    // fresh state.
    if (!state.m_started)
    {
        state.m_started = true;
        state.m_separators = separators ? separators : L"";
        state.m_position = start;
    }
    token.clear();
    if (state.m_separators.empty())
    {
        // Without separators the whole rest is one token.
        const bool any = state.m_position < text.size();
        if (any)
            token = text.substr(state.m_position);
        state.m_position = text.size();
        return any;
    }
    const size_t begin = text.find_first_not_of(state.m_separators, std::min(state.m_position, text.size()));
    if (begin == OsString::npos)
    {
        state.m_position = text.size();
        return false;
    }
    const size_t end = text.find_first_of(state.m_separators, begin);
    token = text.substr(begin, end == OsString::npos ? OsString::npos : end - begin);
    // Steps over the separator that ended the token; the next call skips the rest of the run. In
    // "a  b" the position becomes 2 and the next token begins at 3.
    state.m_position = end == OsString::npos ? text.size() : end + 1;
    return true;
}

static CPersistentClass<CRule> s_ruleClass;
