// The stored forms of rules, category references, categories, classes and
// the rule set, written and read back, and the older schemas.
#include "Foundation/ArchiveBuilder.h"
#include "Foundation/Archive/ArchiveFile.h"
#include "Settings/RuleTestSupport.h"

#include <memory>

namespace
{

// Writes rule objects to archive files in the test's home folder and reads them back, to pin down
// which fields are stored, which are dropped and which are worked out again on reading. Objects of
// the current form go through RoundTrip; files of older schemas, and a damaged one, are put
// together field by field with ArchiveBuilder and go through ReadBuilt. Both end in Open, which
// checks the type of the root object. Several tests add classes to the global rule set before
// reading, because a reference looks up its class there.
class RuleArchiveTest : public RuleSetFixture
{
protected:
    // Returns a new object read from the file, so the caller compares it with the one it still
    // holds. Null means that the file did not open as a T.
    template <class T> std::unique_ptr<T> RoundTrip(T& object)
    {
        const OsString path = (m_home.Root() / "rules.site").wstring();
        SaveArchive(path, kSiteDocumentCodes, &object);
        return Open<T>(path);
    }
    template <class T> std::unique_ptr<T> ReadBuilt(const ArchiveBuilder& builder)
    {
        const auto path = m_home.Root() / "built.site";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before Open reads it; a named stream would still be holding data back.
        std::ofstream(path, std::ios::binary) << builder.Finish();
        return Open<T>(path.wstring());
    }
    template <class T> static std::unique_ptr<T> Open(const OsString& path)
    {
        std::unique_ptr<CPersistentObj> root = OpenArchive(path, kSiteDocumentCodes);
        // Also true when there is no root at all, since casting a null pointer gives null. The
        // object is still owned by root here, so one of the wrong type is deleted on return.
        if (!dynamic_cast<T*>(root.get()))
            return nullptr;
        // Ownership moves only after the type is known, so the static cast is sound and the object
        // has one owner throughout.
        return std::unique_ptr<T>(static_cast<T*>(root.release()));
    }
};

// Builds a reference with its fields filled, two of them with values that must not come back from
// a file: the class id and the checkpoints.
std::unique_ptr<CRuleCategoryRef> Reference(const char* categoryId, int16_t priority)
{
    auto reference = std::make_unique<CRuleCategoryRef>();
    reference->m_categoryId = categoryId;
    // A class id that matches no class. If it turned up after reading, the stored text would have
    // been trusted instead of the lookup by category id.
    reference->m_classId = "stale";
    reference->m_priority = priority;
    reference->m_reference = "1.1.1 Non-text Content";
    reference->m_name = "WCAG 2.\u00b7";
    reference->m_bookmark = "1.1.1";
    reference->m_versionRange = "2-5";
    reference->m_checkpoints["kept only in memory"] = 1;
    return reference;
}

} // namespace

TEST_F(RuleArchiveTest, RuleKeepsEveryStoredField)
{
    CRuleCategory category;
    category.m_id = "AccWcag2";
    // Has to happen before the read: this is how AccWcag2 resolves to "ACC". BugNetscape is left
    // out of the loaded classes, so its "BUG" can come only from the retired ids.
    g_theRuleSet.GetOrAddClass("ACC", 0)->AddCategory(category);

    CRule rule(kRuleTypeDerived);
    rule.m_pageScope = 3;
    rule.m_rangeKind = 2;
    rule.m_storedCount = -12;
    rule.m_certainty = 75;
    rule.m_ignoreLimits = 1;
    rule.m_description = "Image without alternative text";
    rule.m_detail = "Detail \u00e9 %s";
    rule.m_id = "AccImgAlt";
    rule.m_targetUrl = "https://example.com/\u00fc";
    rule.m_help = "<p>Help</p>";
    rule.m_owner = 1;
    // Set to something other than 0 so that the check below means something: the run count is not
    // stored and reads back as 0.
    rule.m_runCount = 9;
    // The slots hold null pointers, yet their number is kept: three empty slots come back as
    // three.
    rule.m_valueSlots.assign(3, nullptr);
    rule.AddCategoryRef(Reference("AccWcag2", 2));
    rule.AddCategoryRef(Reference("BugNetscape", 4));

    const auto read = RoundTrip(rule);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_type, kRuleTypeDerived);
    EXPECT_EQ(read->m_pageScope, 3);
    EXPECT_EQ(read->m_rangeKind, 2);
    EXPECT_EQ(read->m_storedCount, -12);
    EXPECT_EQ(read->m_certainty, 75);
    EXPECT_EQ(read->m_ignoreLimits, 1);
    EXPECT_EQ(read->m_description, rule.m_description);
    EXPECT_EQ(read->m_detail, rule.m_detail);
    EXPECT_EQ(read->m_id, "AccImgAlt");
    EXPECT_EQ(read->m_targetUrl, rule.m_targetUrl);
    EXPECT_EQ(read->m_help, "<p>Help</p>");
    EXPECT_EQ(read->m_owner, 1);
    EXPECT_EQ(read->m_runCount, 0);
    EXPECT_EQ(read->m_valueSlots.size(), 3u);
    ASSERT_EQ(read->GetCategoryRefs().size(), 2u);
    const CRuleCategoryRef& first = *read->GetCategoryRefs()[0];
    EXPECT_EQ(first.m_priority, 2);
    EXPECT_EQ(first.m_categoryId, "AccWcag2");
    EXPECT_EQ(first.m_reference, "1.1.1 Non-text Content");
    EXPECT_EQ(first.m_name, "WCAG 2.\u00b7");
    EXPECT_EQ(first.m_bookmark, "1.1.1");
    EXPECT_EQ(first.m_versionRange, "2-5");
    // The class id comes from the loaded classes, then the retired ids.
    EXPECT_EQ(first.m_classId, "ACC");
    EXPECT_EQ(read->GetCategoryRefs()[1]->m_classId, "BUG");
    EXPECT_TRUE(first.m_checkpoints.empty());
}

TEST_F(RuleArchiveTest, RuleOfSchemaTwoTurnsItsInlineCategoryIntoAReference)
{
    ArchiveBuilder b;
    b.Int(1);
    // Begin takes the class tag and the schema number and returns a handle that End needs to close
    // the entry. The fields between the two must follow the order of that schema exactly, as
    // nothing in the data names them.
    const uint32_t entry = b.Begin(MakeClassTag("Rule"), 2);
    for (uint16_t value : {0, 0, 0, 0})
        b.Short(value);
    b.Int(5);    // stored count
    b.Short(90); // certainty
    b.Short(3);  // the inline category: priority, class, category
    // The texts follow in stored order: class, category, description, detail, reference, name,
    // bookmark and rule id. The category's texts lie on both sides of the rule's own, and the
    // reader has to sort them into two objects.
    b.Text("SEO");
    b.Text("SeoGoogle");
    b.Text("Title missing");
    b.Text("Detail");
    b.Text("reference");
    b.Text("Google");
    b.Text("mark");
    b.Text("SeoTitleMissing");
    b.Text("");
    b.Int(0); // no value slots
    b.End(entry);

    const auto rule = ReadBuilt<CRule>(b);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->m_id, "SeoTitleMissing");
    EXPECT_EQ(rule->m_storedCount, 5);
    EXPECT_EQ(rule->m_description, "Title missing");
    EXPECT_EQ(rule->m_detail, "Detail");
    EXPECT_TRUE(rule->m_help.empty());
    EXPECT_TRUE(rule->m_valueSlots.empty());
    // The inline category becomes one ordinary reference, so code that uses the rule needs no
    // special case for old files.
    ASSERT_EQ(rule->GetCategoryRefs().size(), 1u);
    const CRuleCategoryRef& reference = *rule->GetCategoryRefs()[0];
    EXPECT_EQ(reference.m_priority, 3);
    EXPECT_EQ(reference.m_classId, "SEO");
    EXPECT_EQ(reference.m_categoryId, "SeoGoogle");
    EXPECT_EQ(reference.m_reference, "reference");
    EXPECT_EQ(reference.m_name, "Google");
    EXPECT_EQ(reference.m_bookmark, "mark");
}

TEST_F(RuleArchiveTest, RuleOfSchemaOneSizesItsSlotsByTheSettings)
{
    // The setting is a global that other tests in the same process read as well, so its value is
    // put back at the end.
    const int64_t savedLocations = g_thePrefs.m_maxLocationCount.m_value;
    struct Case
    {
        int16_t rangeKind;
        int64_t maxLocations;
        size_t slots;
    };
    // Schema 1 stores no slot count, so the reader derives it. Range kind 2 takes the location
    // limit from the settings, held between 0 and 100000: 5 stays 5, -3 becomes 0 and 2 to the
    // power of 40 becomes 100000. Kinds 0 and 7 get a single slot whatever the limit is.
    const Case cases[] = {{0, 5, 1}, {2, 5, 5}, {2, -3, 0}, {2, int64_t{1} << 40, 100000}, {7, 5, 1}};
    for (const Case& c : cases)
    {
        // Must be set before ReadBuilt, since the limit is consulted while the file is being read.
        g_thePrefs.m_maxLocationCount.m_value = c.maxLocations;
        ArchiveBuilder b;
        b.Int(1);
        const uint32_t entry = b.Begin(MakeClassTag("Rule"), 1);
        b.Short(0);
        b.Short(0);
        b.Short(static_cast<uint16_t>(c.rangeKind));
        b.Short(0);
        b.Int(0);
        b.Short(100);
        b.Short(1);
        // Two ids are in play: ErrBroken is the category of the inline reference, ErrOld the rule
        // itself.
        for (const char* text : {"ERR", "ErrBroken", "d", "", "", "", "", "ErrOld", ""})
            b.Text(text);
        b.Int(0); // the one value reference of old documents
        b.End(entry);
        const auto rule = ReadBuilt<CRule>(b);
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->m_valueSlots.size(), c.slots) << c.rangeKind << " " << c.maxLocations;
        EXPECT_EQ(rule->m_id, "ErrOld");
    }
    g_thePrefs.m_maxLocationCount.m_value = savedLocations;
}

TEST_F(RuleArchiveTest, CategoriesAndClassesKeepTheirStoredFields)
{
    CRuleClass ruleClass("BUG", 2);
    CRuleCategory category;
    category.m_id = "BugSafari";
    category.m_state = 5;
    category.m_maxPriority = 3;
    category.m_versionFrom = 14.5;
    category.m_versionTo = 17;
    category.m_fullName = "not stored";
    ruleClass.AddCategory(category);
    // The same local object is renamed and added a second time. That works because the class keeps
    // a copy: BugSafari is still found afterwards.
    category.m_id = "BugChrome";
    ruleClass.AddCategory(category);

    const auto read = RoundTrip(ruleClass);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_state, 2);
    EXPECT_EQ(read->m_id, "BUG");
    ASSERT_EQ(read->m_categories.size(), 2u);
    const CRuleCategory* safari = read->FindCategory("BugSafari");
    ASSERT_NE(safari, nullptr);
    EXPECT_EQ(safari->m_state, 5);
    EXPECT_EQ(safari->m_maxPriority, 3);
    EXPECT_DOUBLE_EQ(safari->m_versionFrom, 14.5);
    EXPECT_DOUBLE_EQ(safari->m_versionTo, 17);
    EXPECT_TRUE(safari->m_fullName.empty());
}

TEST_F(RuleArchiveTest, CategoryOfSchemaOneKeepsItsDefaultVersions)
{
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t entry = b.Begin(MakeClassTag("RulC"), 1);
    b.Short(2);
    b.Short(4);
    b.Text("AccWcag1");
    b.End(entry);
    const auto category = ReadBuilt<CRuleCategory>(b);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->m_state, 2);
    EXPECT_EQ(category->m_maxPriority, 4);
    EXPECT_EQ(category->m_id, "AccWcag1");
    // The entry ends after the id, so both versions keep the values of a new category, 0 to
    // 100000, a range that shuts out no version in between.
    EXPECT_DOUBLE_EQ(category->m_versionFrom, 0.0);
    EXPECT_DOUBLE_EQ(category->m_versionTo, 100000.0);
}

TEST_F(RuleArchiveTest, ReferenceOfSchemaOneHasNoVersionRange)
{
    CRuleCategory category;
    category.m_id = "SeoGoogle";
    // The entry carries a category id but no class id, so the category is registered first for the
    // reader to find "SEO".
    g_theRuleSet.GetOrAddClass("SEO", 0)->AddCategory(category);
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t entry = b.Begin(MakeClassTag("RCat"), 1);
    b.Short(4);
    for (const char* text : {"SeoGoogle", "reference", "Google", "mark"})
        b.Text(text);
    b.End(entry);
    const auto reference = ReadBuilt<CRuleCategoryRef>(b);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->m_priority, 4);
    EXPECT_EQ(reference->m_categoryId, "SeoGoogle");
    EXPECT_EQ(reference->m_reference, "reference");
    EXPECT_EQ(reference->m_name, "Google");
    EXPECT_EQ(reference->m_bookmark, "mark");
    EXPECT_TRUE(reference->m_versionRange.empty());
    EXPECT_EQ(reference->m_classId, "SEO");
}

TEST_F(RuleArchiveTest, RuleSetIsTheCollectionOfItsRules)
{
    CRuleSet set;
    for (const char* id : {"A", "B", "C"})
    {
        auto rule = std::make_unique<CRule>();
        rule->m_id = id;
        rule->AddCategoryRef(Reference("AccWcag2", 1));
        set.AddRule(std::move(rule));
    }
    // The set counts itself, its three rules and their three references: 1 + 3 + 3 = 7.
    EXPECT_EQ(set.CountObjects(), 7);
    const auto read = RoundTrip(set);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetRules().size(), 3u);
    for (const char* id : {"A", "B", "C"})
    {
        ASSERT_NE(read->FindRule(id), nullptr) << id;
        EXPECT_EQ(read->FindRule(id)->GetCategoryRefs().size(), 1u);
    }
}

TEST_F(RuleArchiveTest, ObjectsNamedTwiceInADamagedFileAreOwnedOnce)
{
    // A rule set naming one rule twice, whose rule names one reference twice.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t set = b.Begin(MakeClassTag("RSet"), 1);
    // The list of rules: a count of 2, then object number 2 twice. Objects are numbered by their
    // place in the file, so 2 is the rule below and 3 the reference after it.
    b.Int(2);
    b.Int(2);
    b.Int(2);
    b.End(set);
    const uint32_t rule = b.Begin(MakeClassTag("Rule"), 5);
    for (uint16_t value : {0, 0, 0, 0})
        b.Short(value);
    b.Int(0);
    b.Short(100);
    for (const char* text : {"", "", "", "Twice", ""})
        b.Text(text);
    b.Int(0);
    // The same pattern one level down: two references announced, both of them object 3.
    b.Int(2);
    b.Int(3);
    b.Int(3);
    b.Text("");
    b.Short(0);
    b.Byte(0);
    b.End(rule);
    const uint32_t reference = b.Begin(MakeClassTag("RCat"), 2);
    b.Short(1);
    for (const char* text : {"AccWcag2", "", "", "", ""})
        b.Text(text);
    b.End(reference);

    const auto read = ReadBuilt<CRuleSet>(b);
    ASSERT_TRUE(read);
    // The second mention is dropped on reading. Keeping it would give one object two owners, and
    // it would be deleted twice.
    ASSERT_EQ(read->GetRules().size(), 1u);
    EXPECT_EQ(read->FindRule("Twice")->GetCategoryRefs().size(), 1u);
}
