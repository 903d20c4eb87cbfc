// Reading the rule files: the compressed main file, the plain files and the
// rules with their category references.
#include "Foundation/Error.h"
#include "Foundation/Text/Escaping.h"
#include "Foundation/Files/FileHandle.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/RichText.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Settings/Prefs.h"
#include "Settings/RuleSet.h"
#include "Settings/RuleXPath.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// Size in bytes of each of the two stack buffers in InflateRuleFile, one for compressed input and
// one for inflated text; output larger than this is taken out in several rounds.
constexpr size_t kInflateChunk = 4096;
// The largest text a main rule file may inflate to: far above any real
// rule set, low enough that a damaged or hostile file cannot exhaust memory.
constexpr size_t kMaxRuleFileText = 256u << 20;

// Both document shapes are accepted: rules inside a ruleset root, or a rules root alone. In XPath
// a comparison with an absent attribute is false even for !=, so not(@enabled) is needed to keep
// the rules that carry no such attribute.
constexpr const wchar_t* kRuleElements = L"/ruleset/rules/rule[not(@enabled) or @enabled!='false'] | "
                                         L"/rules/rule[not(@enabled) or @enabled!='false']";

// Reads the leading integer and ignores the rest: "2.5" gives 2. Empty or non-numeric text gives
// 0, so an absent attribute counts as 0 for the callers.
long ToLong(const utfstring& text)
{
    return std::strtol(text.c_str(), nullptr, 10);
}

// The default stands in for an empty text only; a text that is present but not a number gives 0.
double ToDouble(const utfstring& text, double defaultValue)
{
    return text.empty() ? defaultValue : std::strtod(text.c_str(), nullptr);
}

utfstring Text(const CXmlNode& node, const wchar_t* xpath)
{
    return OsToUtf8(node.GetValue(xpath, L""));
}

// A help text: a CDATA section as it is, other text through the rich-text
// conversion.
utfstring HelpText(const CXmlNode& help)
{
    if (help.IsEmpty())
        return {};
    // The type of the first child decides for the whole text. Without a child there is nothing to
    // convert and the result is empty.
    const CXmlNode first = help.GetFirstChild();
    if (first.IsEmpty())
        return {};
    const utfstring text = help.GetText();
    if (first.GetNodeType() == XML_CDATA_SECTION_NODE)
        return text;
    return RichTextToHtml(text.c_str(), kRichTextParagraphs);
}

} // namespace

// Inflates a zlib stream from the current file position up to its end mark and appends the text to
// data. The caller must already have read past the header. The result is Z_OK or another zlib
// code; after a failure data can hold part of the text and must not be used. Bytes behind the end
// of the stream are ignored.
int InflateRuleFile(FILE* file, std::string& data)
{
    // The zeroed structure matters: null allocator pointers make zlib use its own allocator, and
    // the input fields have to be set before inflateInit_ runs.
    z_stream stream{};
    // The version text and the structure size let zlib refuse a library that does not fit this
    // build. After a failure here there is no stream to end, so the function returns directly.
    int result = inflateInit_(&stream, "1.3", static_cast<int>(sizeof(z_stream)));
    if (result != Z_OK)
        return result;
    unsigned char input[kInflateChunk];
    unsigned char output[kInflateChunk];
    for (;;)
    {
        const size_t read = std::fread(input, 1, sizeof input, file);
        // Tested before the empty read below, because a read error can also deliver 0 bytes and
        // would then be reported as bad data.
        if (std::ferror(file))
        {
            inflateEnd(&stream);
            return Z_ERRNO;
        }
        // The file ended before the stream did, so it is cut short; a complete stream returns from
        // the inner loop.
        if (read == 0)
        {
            inflateEnd(&stream);
            return Z_DATA_ERROR;
        }
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(read);
        // One input chunk can inflate to many output buffers. A completely filled buffer means
        // that more may be waiting, so inflate runs again with an empty one: 10000 bytes come out
        // as 4096, 4096 and 1808.
        do
        {
            stream.next_out = output;
            stream.avail_out = sizeof output;
            result = inflate(&stream, Z_NO_FLUSH);
            // zlib does not count a wanted preset dictionary as an error. None is supplied here,
            // so it is turned into one for the test below.
            if (result == Z_NEED_DICT)
                result = Z_DATA_ERROR;
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            {
                inflateEnd(&stream);
                return result;
            }
            data.append(reinterpret_cast<const char*>(output), sizeof output - stream.avail_out);
            // Tested after each append, so the text can pass the limit by at most one output
            // buffer, 4096 bytes, before loading stops.
            if (data.size() > kMaxRuleFileText)
            {
                inflateEnd(&stream);
                return Z_MEM_ERROR;
            }
            if (result == Z_STREAM_END)
            {
                inflateEnd(&stream);
                return Z_OK;
            }
            // Z_BUF_ERROR: this chunk is used up; read the next one.
        } while (stream.avail_out == 0 && result == Z_OK);
    }
}

// Replaces the rule set by the contents of the main file. version works both ways: if it is not
// empty it must be lower than the file's version, and on success it receives the file's version.
// The checks all come before Clear, so a false result leaves the loaded rules and version
// untouched.
bool CRuleSet::LoadRuleFile(const OsString& path, utfstring& version)
{
    CFileHandle file;
    if (const int error = file.Open(path.c_str(), L"rb"); error != 0)
    {
        g_theLog.Log(kLogError, "CFileHandle::fopen %ls failed %d\n", path.c_str(), error);
        return false;
    }
    char header[kRuleFileHeaderSize];
    // The length is tested first, so that memcmp does not look at bytes a short read left unset.
    if (std::fread(header, 1, sizeof header, file) != sizeof header ||
        std::memcmp(header, kRuleFileHeader, kRuleFileHeaderSize) != 0)
    {
        g_theLog.Log(kLogError, "CRuleSet::LoadRuleFile: %ls is not a rule file\n", path.c_str());
        return false;
    }
    std::string text;
    // Continues right behind the header, where the fread above left the file position.
    if (const int result = InflateRuleFile(file, text); result != 0)
    {
        g_theLog.Log(kLogError, "CRuleSet::LoadRuleFile: %ls is damaged (%d)\n", path.c_str(), result);
        return false;
    }

    CXmlDoc doc;
    try
    {
        doc.LoadXML(text);
    }
    catch (CError* error)
    {
        // A damaged main file is reported by the caller like any other
        // failure; the plain files are still loaded.
        wchar_t message[512];
        error->GetMessage(message, std::size(message));
        g_theLog.Log(kLogError, "CRuleSet::LoadRuleFile: %ls: %ls\n", path.c_str(), message);
        // The handler owns the exception object and may release it only after its message has been
        // read.
        CError::Release(error);
        return false;
    }
    utfstring fileVersion;
    // A document without a root element keeps an empty version, which passes the test below only
    // if the caller gave no version.
    if (xmlDocGetRootElement(doc.GetDoc()))
        fileVersion = Text(CXmlNode::FromDoc(doc), L"/ruleset/@version");
    // An equal version is refused as well: with "5" in version, a file of version "5" is not
    // loaded. An empty version accepts any file.
    if (!version.empty() && !(version < fileVersion))
    {
        g_theLog.Log(kLogError, "CRuleSet::LoadRuleFile: %ls has version %hs, not later than %hs\n",
                     path.c_str(), fileVersion.c_str(), version.c_str());
        return false;
    }

    // Set before ReadRules, because IndexElements decides by it which categories to index. The
    // presets come last, since selecting one changes categories that ReadRules has created.
    m_mainFile = 1;
    Clear();
    ReadRules(path, doc);
    ReadParseLinks(path, doc);
    ReadStatsRules(path, doc);
    ReadPresets(path, doc);
    version = fileVersion;
    return true;
}

// Adds an uncompressed file to the rules already there, without Clear and without a version check.
// An exception from reading the document goes on to the caller before m_mainFile or any rule has
// changed.
void CRuleSet::LoadPlainRuleFile(const OsString& path)
{
    CXmlDoc doc;
    doc.LoadDoc(path, false);
    m_mainFile = 0;
    ReadRules(path, doc);
    ReadParseLinks(path, doc);
    ReadStatsRules(path, doc);
    ReadPresets(path, doc);
}

// Maps the category and class ids of one document to their elements. The entries point into doc,
// so the index must not outlive it. Classes are indexed for both root shapes. Categories are
// indexed under a ruleset root only for the main file and under a rules root only for a plain
// file; otherwise m_categories stays empty.
CRuleSet::ElementIndex CRuleSet::IndexElements(const CXmlDoc& doc) const
{
    // One pass over the document instead of an XPath search per rule, which
    // would make loading grow with the square of the file. Ids are compared
    // as texts, never put into an expression.
    ElementIndex index;
    const xmlNode* root = xmlDocGetRootElement(doc.GetDoc());
    if (!root)
        return index;
    const auto isNamed = [](const xmlNode* node, const char* name)
    { return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0; };
    const auto file = [](std::unordered_map<utfstring, CXmlNode>& map, xmlNode* node, const char* attribute)
    {
        xmlChar* value = xmlGetProp(node, BAD_CAST attribute);
        // try_emplace keeps the first element when an id occurs twice. An element without the
        // attribute is filed under the empty id.
        map.try_emplace(value ? reinterpret_cast<const char*>(value) : "", CXmlNode(node));
        // xmlGetProp returns a copy that the caller must free; the map has built its own key from
        // it by now.
        xmlFree(value);
    };
    const auto indexChildren = [&](const xmlNode* parent, bool categories)
    {
        for (xmlNode* child = parent->children; child; child = child->next)
        {
            // Both element names share one map, so whichever comes first for an id is the one that
            // is found.
            if (categories && (isNamed(child, "category") || isNamed(child, "categoryref")))
                file(index.m_categories, child, "categoryid");
            else if (isNamed(child, "class"))
                file(index.m_classes, child, "classid");
        }
    };
    if (isNamed(root, "ruleset"))
    {
        for (const xmlNode* rules = root->children; rules; rules = rules->next)
            if (isNamed(rules, "rules"))
                indexChildren(rules, m_mainFile != 0);
    }
    else if (isNamed(root, "rules"))
    {
        indexChildren(root, m_mainFile == 0);
    }
    return index;
}

// Gives an empty node for an unknown id, and also outside ReadRules, which sets m_elementIndex and
// clears it at its end.
CXmlNode CRuleSet::FindCategoryElement(const utfstring& categoryId) const
{
    if (!m_elementIndex)
        return {};
    const auto found = m_elementIndex->m_categories.find(categoryId);
    return found == m_elementIndex->m_categories.end() ? CXmlNode() : found->second;
}

CXmlNode CRuleSet::FindClassElement(const utfstring& classId) const
{
    if (!m_elementIndex)
        return {};
    const auto found = m_elementIndex->m_classes.find(classId);
    return found == m_elementIndex->m_classes.end() ? CXmlNode() : found->second;
}

// Hands a rule for each enabled element to AddRule; an element for which ReadRule returns null is
// only logged. The index is built once per document, and the lookups made while a rule is read
// reach it through m_elementIndex.
void CRuleSet::ReadRules(const OsString& path, const CXmlDoc& doc)
{
    if (!xmlDocGetRootElement(doc.GetDoc()))
        return;
    const ElementIndex index = IndexElements(doc);
    m_elementIndex = &index;
    // m_elementIndex points to a local variable, so it has to be reset on every way out,
    // exceptions included. resetIndex is declared after index and therefore destroyed first, while
    // the index still exists.
    struct ResetIndex
    {
        const ElementIndex*& m_index;
        ~ResetIndex() { m_index = nullptr; }
    } resetIndex{m_elementIndex};
    const CXmlNodeList elements = doc.SelectNodes(kRuleElements);
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        const CXmlNode element = elements.GetItem(i);
        if (auto rule = ReadRule(element))
            AddRule(std::move(rule));
        else
            g_theLog.Log(kLogTrace, "CRuleSet::ReadRules: %ls: rule %hs has no category and is left out\n",
                         path.c_str(), Text(element, L"@ruleid").c_str());
    }
}

// Builds one rule: first its category references, then its texts and predicate, then its messages.
// The result is null when no usedby led to a ReadCategoryRef call, for example for a rule without
// any usedby. Reading the references also adds their classes and categories to the rule set.
std::unique_ptr<CRule> CRuleSet::ReadRule(const CXmlNode& element)
{
    auto rule = std::make_unique<CRule>(kRuleTypeOrdinary);
    const utfstring range = Text(element, L"@range");
    rule->m_rangeKind = range == "qvx-key-phrase"        ? 1
                        : range == "location-count"      ? 2
                        : range == "qvx-err-phrase"      ? 3
                        : range == "qvx-required-phrase" ? 4
                                                         : 0;
    if (Text(element, L"@type") == "ruleParser")
        rule->m_type = kRuleTypeParser;

    bool keep = false;
    const CXmlNodeList usedBy = element.SelectNodes(L"usedby");
    for (int i = 0; i < usedBy.GetCount(); ++i)
    {
        const CXmlNode use = usedBy.GetItem(i);
        const utfstring categoryId = Text(use, L"@category");
        utfstring classId;
        // An ordinary usedby names one category. The name _other stands for the remaining ones:
        // each category element of the enclosing rules element that is not fixed and that the rule
        // does not refer to yet. This looks at the references made so far, derived ones included,
        // so the order of the usedby elements matters.
        if (categoryId != "_other")
        {
            keep = ReadCategoryRef(*rule, use, FindCategoryElement(categoryId), classId);
            continue;
        }
        const CXmlNodeList categories = use.SelectNodes(L"ancestor::rules/category");
        for (int j = 0; j < categories.GetCount(); ++j)
        {
            const CXmlNode category = categories.GetItem(j);
            if (ToLong(Text(category, L"@state")) != kRuleStateFixed &&
                !rule->FindCategoryRef(Text(category, L"@categoryid")))
                keep = ReadCategoryRef(*rule, use, category, classId);
        }
    }

    // The filter is appended to an element name to form an XPath step, so detail, location, desc
    // and help are picked by the report language in force at loading time.
    const OsString filter = RuleLanguageFilter(g_thePrefs.m_reportLanguage.m_value);
    rule->m_detail = Text(element, (L"detail" + filter).c_str());
    rule->m_location = Text(element, (L"location" + filter).c_str());
    rule->m_id = Text(element, L"@ruleid");
    rule->m_targetUrl = Text(element, L"predicate/@targeturl");
    rule->m_certainty = static_cast<int16_t>(ToLong(Text(element, L"@certainty")));
    rule->m_predicate = element.GetValue(L"predicate", L"");
    const OsString filterKeys = element.GetValue(L"predicate/@filter-any", L"");
    if (!filterKeys.empty())
        CRule::ParseFilterKeys(filterKeys, rule->m_filterKeys);
    rule->m_description = Text(element, (L"desc" + filter).c_str());
    rule->m_help = HelpText(element.SelectSingleNode(L"help" + filter));
    const utfstring predicateType = Text(element, L"predicate/@type");
    // The predicate's type is read after the rule's own type and wins: a ruleParser rule with a
    // derived predicate ends up as kRuleTypeDerived.
    if (predicateType == "derived")
        rule->m_type = kRuleTypeDerived;
    else if (predicateType == "linkcheck")
        rule->m_type = kRuleTypeLinkCheck;
    rule->m_stateScope = Text(element, L"predicate/@states") == "all" ? -1 : 1;
    const utfstring want = Text(element, L"predicate/@want");
    // An absent or unknown text gives 0.
    rule->m_pageScope = want == "allPages" ? 1 : want == "anyPages" ? 2 : want == "targetPage" ? 3 : 0;

    // The impact bars become one extra message with a list item per bar. The attributes come from
    // the parent ua element, so a ua with two bars is named twice. With at A, browser B, os C and
    // mode D, an item begins with "A B C D: " and the text of the bar follows.
    const CXmlNodeList bars = element.SelectNodes(L"impact/ua/bar");
    if (bars.GetCount() > 0)
    {
        CRuleMessage impact;
        impact.m_test = L"/doc";
        impact.m_help = "<p>Impact on users:</p><ul>";
        for (int i = 0; i < bars.GetCount(); ++i)
        {
            const CXmlNode bar = bars.GetItem(i);
            impact.m_help += "<li>";
            for (const wchar_t* part : {L"../@at", L"../@browser", L"../@os"})
                impact.m_help += EscapeXml(Text(bar, part).c_str(), kEscapeXmlUtf8) + " ";
            impact.m_help += EscapeXml(Text(bar, L"../@mode").c_str(), kEscapeXmlUtf8) + ": ";
            impact.m_help += RichTextToHtml(bar.GetText().c_str(), 0) + "</li>";
        }
        impact.m_help += "</ul>";
        rule->AddMessage(impact);
    }
    const CXmlNodeList conditionals = element.SelectNodes(L"conditionals/when");
    for (int i = 0; i < conditionals.GetCount(); ++i)
    {
        const CXmlNode when = conditionals.GetItem(i);
        CRuleMessage message;
        message.m_test = when.GetValue(L"test", L"");
        // A test can refer to the rule's own predicate, which must therefore be read before this
        // loop. With the predicate //img, the test !predicate[@alt] becomes //img[@alt].
        ReplaceAll(message.m_test, L"!predicate", rule->m_predicate.c_str());
        message.m_description = Text(when, L"desc");
        message.m_detail = Text(when, L"detail");
        message.m_help = HelpText(when.SelectSingleNode(L"help"));
        rule->AddMessage(message);
    }
    if (Text(element, L"@owner") == "referrer")
        rule->m_owner = 1;
    if (Text(element, L"@ignorelimits") == "true")
        rule->m_ignoreLimits = 1;
    if (Text(element, L"@mimematch") == "false")
        rule->m_mimeMatch = 0;

    if (!keep)
        return nullptr;
    return rule;
}

// Adds to the rule a reference to the given category, made of the usedby and the category element,
// and enters class and category in the rule set. classId returns the class of that category.
// References to related categories follow from the same usedby.
bool CRuleSet::ReadCategoryRef(CRule& rule, const CXmlNode& usedBy, const CXmlNode& categoryElement,
                               utfstring& classId)
{
    // An unknown category still counts as used: the rule is kept without a reference to it, and
    // classId stays unchanged.
    if (categoryElement.IsEmpty())
        return true;
    auto reference = std::make_unique<CRuleCategoryRef>();
    reference->m_categoryId = Text(categoryElement, L"@categoryid");
    reference->m_classId = Text(categoryElement, L"@classid");
    classId = reference->m_classId;
    reference->m_reference = Text(usedBy, L"reference");
    reference->m_bookmark = Text(usedBy, L"reference/@bookmark");
    reference->m_priority = static_cast<int16_t>(ToLong(Text(usedBy, L"@priority")));
    reference->m_versionRange = Text(usedBy, L"@version");
    reference->m_name = Text(categoryElement, L"name");

    CRuleClass* ruleClass = GetOrAddClass(classId, kRuleStateOn);
    CRuleCategory category;
    category.m_id = reference->m_categoryId;
    category.m_state = NormaliseRuleState(ToLong(Text(categoryElement, L"@state")));
    category.m_earliestVersion = ToDouble(Text(categoryElement, L"version/@earliestVersion"), 0.0);
    category.m_earliestCommonVersion =
        ToDouble(Text(categoryElement, L"version/@earliestCommonVersion"), 0.0);
    // Absent bounds leave the range open: 0 as the earliest version, kLatestVersion as the latest.
    category.m_latestVersion = ToDouble(Text(categoryElement, L"version/@latestVersion"), kLatestVersion);
    category.m_fullName = Text(categoryElement, L"fullname");
    ruleClass->AddCategory(category);

    const CXmlNode classElement = FindClassElement(classId);
    // The state comes from the class element if the document has one. A class that is already
    // fixed keeps its state, whatever later rules bring.
    if (!classElement.IsEmpty() && ruleClass->m_state != kRuleStateFixed)
        ruleClass->m_state = NormaliseRuleState(ToLong(Text(classElement, L"@state")));

    const CXmlNodeList checkpoints = usedBy.SelectNodes(L"checkpoint");
    for (int i = 0; i < checkpoints.GetCount(); ++i)
    {
        const CXmlNode checkpoint = checkpoints.GetItem(i);
        // The text of the checkpoint is the key, so a repeated checkpoint keeps the last priority.
        reference->m_checkpoints[Text(checkpoint, L".")] =
            static_cast<int16_t>(ToLong(Text(checkpoint, L"@priority")));
    }

    // Bound before the move because reference is null afterwards. The object itself does not move,
    // but the lines below still read it, so AddCategoryRef has to keep it alive.
    const CRuleCategoryRef& base = *reference;
    rule.AddCategoryRef(std::move(reference));
    // Later guidelines that take over a checkpoint, and platforms that
    // share a browser's engine.
    if (base.m_categoryId == "AccWcag2")
    {
        // Bookmark 1.1.1 with priority 1 gets all three derived references. Bookmark 4.1.1 is left
        // out of AccWcag2.2, and priority 3 is left out of AccSection508-2017. Derived references
        // do not derive further, so AccWcag2.2 has to be named here as well as below.
        AddDerivedCategoryRef(ruleClass, base, rule, "AccWcag2.1");
        if (base.m_bookmark != "4.1.1")
            AddDerivedCategoryRef(ruleClass, base, rule, "AccWcag2.2");
        if (base.m_priority <= 2)
            AddDerivedCategoryRef(ruleClass, base, rule, "AccSection508-2017");
    }
    else if (base.m_categoryId == "AccWcag2.1")
    {
        AddDerivedCategoryRef(ruleClass, base, rule, "AccWcag2.2");
    }
    else if (base.m_categoryId == "BugChrome")
    {
        AddDerivedCategoryRef(ruleClass, base, rule, "BugAndroidMobile");
    }
    return true;
}

// Repeats a reference under another category id. Class, priority, bookmark, versions and
// checkpoints are copied from base; only the name and the category's own data are looked up by the
// new id.
void CRuleSet::AddDerivedCategoryRef(CRuleClass* ruleClass, const CRuleCategoryRef& base, CRule& rule,
                                     const utfstring& categoryId)
{
    auto reference = std::make_unique<CRuleCategoryRef>();
    reference->m_classId = base.m_classId;
    reference->m_priority = base.m_priority;
    reference->m_bookmark = base.m_bookmark;
    reference->m_reference = base.m_reference;
    reference->m_versionRange = base.m_versionRange;
    reference->m_checkpoints = base.m_checkpoints;
    reference->m_categoryId = categoryId;
    const CXmlNode element = FindCategoryElement(categoryId);
    reference->m_name = Text(element, L"name");
    if (ruleClass)
    {
        CRuleCategory category;
        category.m_id = categoryId;
        // Without an element in this document the category carries just its id and otherwise keeps
        // the defaults of CRuleCategory.
        if (!element.IsEmpty())
        {
            category.m_state = NormaliseRuleState(ToLong(Text(element, L"@state")));
            category.m_earliestVersion = ToDouble(Text(element, L"version/@earliestVersion"), 0.0);
            category.m_earliestCommonVersion =
                ToDouble(Text(element, L"version/@earliestCommonVersion"), 0.0);
            category.m_latestVersion = ToDouble(Text(element, L"version/@latestVersion"), kLatestVersion);
            category.m_fullName = Text(element, L"fullname");
        }
        ruleClass->AddCategory(category);
    }
    rule.AddCategoryRef(std::move(reference));
}
