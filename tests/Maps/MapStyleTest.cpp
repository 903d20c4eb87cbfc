// Map styles: the factory and its style table, the font helpers, the stored
// record in every schema and the settings the styles are bound to.
#include "Maps/MapStyle.h"
#include "Foundation/Text/TextConversion.h"
#include "Maps/MapStyleTestSupport.h"
#include "Maps/TocMapStyle.h"
#include "Maps/XmlMapStyle.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The global settings' map templates for the life of the object.
class ScopedXslTemplates
{
public:
    // The current list is copied in the initialiser, before the body replaces it. The other way
    // round the original list would be lost.
    explicit ScopedXslTemplates(std::vector<OsString> templates) : m_saved(g_thePrefs.m_xslTemplates.m_value)
    {
        g_thePrefs.m_xslTemplates.m_value = std::move(templates);
    }
    // The list is put back even when a failed ASSERT leaves the test early, so later tests see the
    // original templates.
    ~ScopedXslTemplates() { g_thePrefs.m_xslTemplates.m_value = m_saved; }
    // A copy would put the saved list back a second time, at the end of its own life.
    ScopedXslTemplates(const ScopedXslTemplates&) = delete;
    ScopedXslTemplates& operator=(const ScopedXslTemplates&) = delete;

private:
    std::vector<OsString> m_saved;
};

// The archive fixture supplies RoundTrip and ReadRoot. TearDown closes the settings store for a
// test that stopped between opening and closing it; it also runs when no store is open.
class MapStyleTest : public MapArchiveFixture
{
protected:
    void TearDown() override { ClosePrefsStore(); }
};

// What NewStyle must give for one built-in number: the key, the class tag of the stored record and
// whether the style supports data charts.
struct StyleRow
{
    int number;
    const wchar_t* key;
    uint32_t tag;
    bool charts;
};

TEST_F(MapStyleTest, EachBuiltInNumberMakesItsStyleClass)
{
    // Numbers, keys and class tags are separate names for a style, and the tag is what identifies
    // its class in an archive. Changing a row here means that documents or settings already
    // written would no longer match.
    const StyleRow rows[] = {
        {0, L"3dbuttons", MakeClassTag("NetS"), true},   {1, L"brisane", MakeClassTag("GrdS"), true},
        {2, L"isometric", MakeClassTag("IsoS"), true},   {3, L"toc", MakeClassTag("TocS"), false},
        {4, L"pagecloud", MakeClassTag("CloS"), true},   {5, L"treeview", MakeClassTag("TreS"), false},
        {6, L"skyscraper", MakeClassTag("SimS"), false},
    };
    for (const StyleRow& row : rows)
    {
        SCOPED_TRACE(row.number);
        // The second argument is a style to take settings from; null means a style with the
        // defaults.
        const auto style = CMapStyle::NewStyle(row.number, nullptr);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetStyleNumber(), row.number);
        EXPECT_EQ(style->GetStyleKey(), row.key);
        EXPECT_EQ(style->GetClassTag(), row.tag);
        // 9 is the newest schema, the last one that the hand-built records below go up to.
        EXPECT_EQ(style->GetSchema(), 9);
        EXPECT_EQ(style->SupportsDataCharts(), row.charts);
        EXPECT_EQ(style->ReservedQuery(), 0);
        EXPECT_TRUE(style->IsValid());
        const auto copy = style->Clone();
        // Clone is called through the base class, so an equal tag shows that the copy is of the
        // derived class.
        EXPECT_EQ(copy->GetClassTag(), style->GetClassTag());
    }
}

TEST_F(MapStyleTest, ANewStyleHasTheDefaultsAndTheSettingsFont)
{
    const auto style = CMapStyle::NewStyle(3, nullptr);
    EXPECT_EQ(style->titleStyle.m_value, 0);
    EXPECT_EQ(style->noteStyle.m_value, 1);
    EXPECT_EQ(style->showErrors.m_value, 1);
    // -1 stands for no colour; GetFontCss then writes no colour declarations.
    EXPECT_EQ(style->mapFontColor.m_value, -1);
    EXPECT_EQ(style->mapFontPointSize.m_value, g_thePrefs.m_mapFontSize.m_value);
    // The settings hold the font name as an OsString and the style holds it as UTF-8, so it is
    // converted before the comparison.
    EXPECT_EQ(style->mapFontName.m_value, OsToUtf8(g_thePrefs.m_mapFontName.m_value));
    EXPECT_EQ(style->templatePath.m_value, "default");
    // The path "default" is not a file name. It makes GetTemplateFile answer with Template.htm in
    // the settings' template folder.
    EXPECT_EQ(style->GetTemplateFile(), g_thePrefs.m_mapTemplateDir + L"Template.htm");
}

TEST_F(MapStyleTest, CopyingFromAStyleTakesTheSharedSettings)
{
    // The source is style 2 and the new one style 6, so the settings must pass between two
    // different classes while the number stays that of the new style.
    auto from = CMapStyle::NewStyle(2, nullptr);
    from->titleStyle.m_value = 3;
    from->dataStyle.m_value = 2;
    from->dataColumn.m_value = 5;
    from->mapFontColor.m_value = 0x0000FF;
    from->mapFontName.m_value = "Liberation Serif";
    from->templatePath.m_value = "/t/Other.htm";
    // This is the file that the path "default" leads to. It is held apart from templatePath, so it
    // has to be copied as well.
    from->m_templateFile = L"/t/Template.htm";
    const auto style = CMapStyle::NewStyle(6, from.get());
    EXPECT_EQ(style->GetStyleNumber(), 6);
    EXPECT_EQ(style->titleStyle.m_value, 3);
    EXPECT_EQ(style->dataStyle.m_value, 2);
    EXPECT_EQ(style->dataColumn.m_value, 5);
    EXPECT_EQ(style->mapFontColor.m_value, 0x0000FF);
    EXPECT_EQ(style->mapFontName.m_value, "Liberation Serif");
    EXPECT_EQ(style->templatePath.m_value, "/t/Other.htm");
    EXPECT_EQ(style->m_templateFile, L"/t/Template.htm");
    // Keys stay the style's own.
    EXPECT_STREQ(style->titleStyle.m_key, L"titleStyle");
}

TEST_F(MapStyleTest, ValidStyleNumbersFollowTheTemplateList)
{
    // With a single template the valid numbers are 0 to 6 and 100 + 0. The failing cases sit next
    // to those limits: 7, 99, and 101, which would need a second template.
    ScopedXslTemplates templates({L"Site Index 1.5.xslt"});
    for (const int64_t number : {0, 3, 6, 100})
        EXPECT_TRUE(CMapStyle::IsValidStyleNumber(number)) << number;
    for (const int64_t number : {-1, 7, 99, 101, -100})
        EXPECT_FALSE(CMapStyle::IsValidStyleNumber(number)) << number;
}

TEST_F(MapStyleTest, OtherNumbersMakeXsltStylesOfTheirTemplate)
{
    // The key is made from the file name: small letters, with spaces and dots dropped. The ending
    // .xslt goes as a whole, so "Site Index 1.5.xslt" gives siteindex15, but .xsl only loses its
    // dot, so "Plain.xsl" gives plainxsl.
    ScopedXslTemplates templates({L"Site Index 1.5.xslt", L"Plain.xsl"});
    const auto first = CMapStyle::NewStyle(100, nullptr);
    EXPECT_EQ(first->GetClassTag(), CXmlMapStyle::kClassTag);
    EXPECT_EQ(first->GetStyleNumber(), 100);
    EXPECT_EQ(first->GetStyleKey(), L"siteindex15");
    EXPECT_EQ(first->noteStyle.m_value, 1);
    EXPECT_EQ(CMapStyle::NewStyle(101, nullptr)->GetStyleKey(), L"plainxsl");
    // No template at the position: no file name.
    EXPECT_EQ(dynamic_cast<CXmlMapStyle&>(*CMapStyle::NewStyle(-1, nullptr)).GetTemplateFileName(), "");
    // 105 asks for position 5 of a list of two. NewStyle still returns an XSLT style, so a caller
    // has to look at the file name or at IsValidStyleNumber. The cast to a reference throws if the
    // class is another one.
    EXPECT_EQ(dynamic_cast<CXmlMapStyle&>(*CMapStyle::NewStyle(105, nullptr)).GetTemplateFileName(), "");
}

TEST_F(MapStyleTest, TitleSuffixesAndTemplateFiles)
{
    const auto style = CMapStyle::NewStyle(3, nullptr);
    // The numbers 0 to 4 are the known title styles; 5 and -1 lie just outside and get no suffix,
    // like 0.
    const std::pair<int64_t, const wchar_t*> suffixes[] = {
        {0, L""}, {1, L"-full"}, {2, L"-shorturl"}, {3, L"-both"}, {4, L"-fullurl"}, {5, L""}, {-1, L""}};
    for (const auto& [title, suffix] : suffixes)
    {
        style->titleStyle.m_value = title;
        EXPECT_EQ(style->GetTitleSuffix(), suffix) << title;
    }
    style->m_templateFile = L"/res/Template.htm";
    // The word is written in capitals to show that "default" is recognised in either case.
    style->templatePath.m_value = "DEFAULT";
    EXPECT_EQ(style->GetTemplateFile(), L"/res/Template.htm");
    // Another path is used as it stands, turned from UTF-8 into wide text: the bytes C3 A9 become
    // the one character U+00E9.
    style->templatePath.m_value = "/mine/Template \xC3\xA9.htm";
    EXPECT_EQ(style->GetTemplateFile(), L"/mine/Template \u00E9.htm");
}

TEST_F(MapStyleTest, TheFontRecordCutsLongNames)
{
    const auto style = CMapStyle::NewStyle(3, nullptr);
    style->mapFontPointSize.m_value = 11;
    style->mapFontStyle.m_value = CMapStyle::kFontBold;
    style->mapFontName.m_value = std::string(40, 'F');
    CFontRecord record;
    style->GetFontRecord(record);
    // The height is the point size with its sign turned, so 11 becomes -11.
    EXPECT_EQ(record.height, -11);
    EXPECT_EQ(record.weight, 400);
    // 40 letters are cut to 31. Building the string from the array stops at the terminator, so
    // this also shows that the cut name is still terminated.
    EXPECT_EQ(OsString(record.faceName), OsString(31, L'F'));

    style->mapFontStyle.m_value = CMapStyle::kFontItalic;
    style->GetFontRecord(record);
    EXPECT_EQ(record.weight, 0);
}

TEST_F(MapStyleTest, FontCssDeclarations)
{
    const auto style = CMapStyle::NewStyle(3, nullptr);
    style->mapFontName.m_value = "Arial";
    style->mapFontPointSize.m_value = 8;
    // A new style has no font style bits and the colour -1, so only size and family are written.
    // The text ends in "; ", ready for more declarations to follow.
    EXPECT_EQ(style->GetFontCss(), L"font-size:8pt; font-family:Arial; ");

    // 7 sets the three lowest bits, and each adds one declaration: bold, italic and line-through.
    style->mapFontStyle.m_value = 7;
    // The red part sits in the low byte: 255 is 0x0000FF and gives rgb(255,0,0). A set colour also
    // brings the white background.
    style->mapFontColor.m_value = 255;
    EXPECT_EQ(style->GetFontCss(), L"font-size:8pt; font-family:Arial; font-weight:bold; font-style:italic; "
                                   L"text-decoration:line-through; color:rgb(255,0,0); "
                                   L"background-color:rgb(255,255,255); ");

    // A colour with bits above the low 32 set in the 64-bit value still
    // means none when its low 32 bits are all set.
    style->mapFontStyle.m_value = 0;
    // As a 64-bit number this is 4294967295 and not -1, so a plain comparison with -1 would take
    // it for a colour. The value has to be cut to 32 bits first.
    style->mapFontColor.m_value = 0xFFFFFFFFLL;
    EXPECT_EQ(style->GetFontCss(), L"font-size:8pt; font-family:Arial; ");
}

TEST_F(MapStyleTest, AFontNameCannotBreakOutOfTheCss)
{
    const auto style = CMapStyle::NewStyle(3, nullptr);
    style->mapFontPointSize.m_value = 8;
    style->mapFontName.m_value = "x; } </style><script>alert('1')</script>";
    // A name with such characters is put in quotes, where ; and } no longer end the declaration.
    // The characters <, > and ' become the escapes \3c, \3e and \27, so "</style>" cannot close
    // the style element around the CSS. The space after an escape ends it; without it a following
    // hex digit would be read as part of the number.
    EXPECT_EQ(style->GetFontCss(), L"font-size:8pt; font-family:\"x; } \\3c /style\\3e \\3c script\\3e "
                                   L"alert(\\27 1\\27 )\\3c /script\\3e \"; ");
}

TEST_F(MapStyleTest, EveryStyleClassRoundTripsThroughTheArchive)
{
    // Style 100 needs a template at position 0 both when it is made and when it is read back, so
    // the list stays in place for the whole loop.
    ScopedXslTemplates templates({L"Plain.xsl"});
    for (const int number : {0, 1, 2, 3, 4, 5, 6, 100})
    {
        SCOPED_TRACE(number);
        auto style = CMapStyle::NewStyle(number, nullptr);
        // These values differ from the defaults, such as 4 against 0 for the title and 0 against 1
        // for the errors. A field left out of the record would come back as its default and fail.
        style->titleStyle.m_value = 4;
        style->urlStyle.m_value = 1;
        style->showWhatsNew.m_value = 1;
        style->showErrors.m_value = 0;
        style->templatePath.m_value = "Mine.htm";
        style->mapFontName.m_value = "DejaVu Sans \xE2\x80\x94 Book";
        style->mapFontPointSize.m_value = 12;
        style->mapFontStyle.m_value = 3;
        style->dataStyle.m_value = 4;
        style->dataColumn.m_value = 2;
        style->mapFontColor.m_value = 0x123456;
        style->noteStyle.m_value = 0;

        // RoundTrip works on the base class, so the reader has to pick the derived class from the
        // stored tag. The tag and the number are compared first for that reason.
        const auto back = RoundTrip(*style);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetClassTag(), style->GetClassTag());
        EXPECT_EQ(back->GetStyleNumber(), number);
        EXPECT_EQ(back->titleStyle.m_value, 4);
        EXPECT_EQ(back->urlStyle.m_value, 1);
        EXPECT_EQ(back->showWhatsNew.m_value, 1);
        EXPECT_EQ(back->showErrors.m_value, 0);
        EXPECT_EQ(back->templatePath.m_value, "Mine.htm");
        EXPECT_EQ(back->mapFontName.m_value, "DejaVu Sans \xE2\x80\x94 Book");
        EXPECT_EQ(back->mapFontPointSize.m_value, 12);
        EXPECT_EQ(back->mapFontStyle.m_value, 3);
        EXPECT_EQ(back->dataStyle.m_value, 4);
        EXPECT_EQ(back->dataColumn.m_value, 2);
        EXPECT_EQ(back->mapFontColor.m_value, 0x123456);
        EXPECT_EQ(back->noteStyle.m_value, 0);
    }
}

// A hand-built table-of-contents style record holding what a document of
// the schema holds.
std::string TocRecord(uint16_t schema)
{
    // The fields are written in the order in which the style reads them, and a later schema only
    // adds at the end. The conditions must therefore stay in rising order, and a new field belongs
    // in a block after the last one.
    ArchiveBuilder b;
    b.Int(1);
    const uint32_t entry = b.Begin(CTocMapStyle::kClassTag, schema);
    b.Int(2); // titleStyle
    b.Int(1); // urlStyle
    // Fields were added with schemas 3, 5, 7 and 9. A record of schema 4 holds the same as one of
    // schema 3, and 8 the same as 7.
    if (schema >= 3)
    {
        b.Int(1); // showWhatsNew
        b.Int(0); // showErrors
    }
    if (schema >= 5)
        b.Text("Stored.htm");
    if (schema >= 7)
    {
        // The byte FF does not occur in valid UTF-8. The reader drops it and keeps the spaces on
        // both sides, so the name comes back with two spaces in the middle.
        b.Text("Stored \xFF Font"); // repaired on reading
        b.Int(14);
        b.Int(2);
    }
    if (schema >= 9)
    {
        b.Int(3);                         // dataStyle
        b.Int(4);                         // dataColumn
        // No colour is stored as the 32-bit pattern FFFFFFFF and must come back as -1, not as
        // 4294967295.
        b.Int(static_cast<uint32_t>(-1)); // mapFontColor
        b.Int(0);                         // noteStyle
    }
    b.End(entry);
    return b.Finish();
}

TEST_F(MapStyleTest, OlderSchemasKeepTheDefaultsOfWhatTheyLack)
{
    // The font defaults come from the settings and are not fixed, so the expected values are taken
    // from a new style.
    const auto defaults = CMapStyle::NewStyle(3, nullptr);
    for (const uint16_t schema : {1, 2, 3, 4, 5, 6, 7, 8, 9})
    {
        SCOPED_TRACE(schema);
        const auto style = ReadRoot<CMapStyle>(TocRecord(schema));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->titleStyle.m_value, 2);
        EXPECT_EQ(style->urlStyle.m_value, 1);
        // Schema 4, for instance, gives 1 here and 0 for the errors from the record, but "default"
        // for the template path, which starts with schema 5.
        EXPECT_EQ(style->showWhatsNew.m_value, schema >= 3 ? 1 : 0);
        EXPECT_EQ(style->showErrors.m_value, schema >= 3 ? 0 : 1);
        EXPECT_EQ(style->templatePath.m_value, schema >= 5 ? "Stored.htm" : "default");
        EXPECT_EQ(style->mapFontName.m_value, schema >= 7 ? "Stored  Font" : defaults->mapFontName.m_value);
        EXPECT_EQ(style->mapFontPointSize.m_value, schema >= 7 ? 14 : defaults->mapFontPointSize.m_value);
        EXPECT_EQ(style->mapFontStyle.m_value, schema >= 7 ? 2 : 0);
        EXPECT_EQ(style->dataStyle.m_value, schema >= 9 ? 3 : 0);
        EXPECT_EQ(style->dataColumn.m_value, schema >= 9 ? 4 : 0);
        // The same value is expected for all schemas: from 9 on it is read from the record, before
        // that it is the default.
        EXPECT_EQ(style->mapFontColor.m_value, -1);
        EXPECT_EQ(style->noteStyle.m_value, schema >= 9 ? 0 : 1);
    }
}

TEST_F(MapStyleTest, AStoredXsltStyleFindsItsTemplateAgain)
{
    // The function ends the life of the first template list before the next one is set. The style
    // keeps the file name C.xsl along with its number 102, and a reader can compare both with the
    // list of the day.
    auto style = []
    {
        ScopedXslTemplates before({L"A.xsl", L"B.xsl", L"C.xsl"});
        return CMapStyle::NewStyle(102, nullptr);
    }();
    // C.xsl moved to the front: the style follows its file.
    {
        ScopedXslTemplates after({L"C.xsl", L"A.xsl"});
        // The file name is looked up first and the number follows from where it is found: position
        // 0 gives 100, although 102 was stored.
        const auto back = RoundTrip(*style);
        EXPECT_EQ(back->GetStyleNumber(), 100);
        EXPECT_EQ(dynamic_cast<CXmlMapStyle&>(*back).GetTemplateFileName(), "C.xsl");
    }
    // C.xsl is gone and position 2 with it: the first template.
    {
        ScopedXslTemplates after({L"A.xsl", L"B.xsl"});
        // The name is not found, and the list ends at position 1, so the stored position 2 cannot
        // serve either. The style falls back to 100 + 0.
        const auto back = RoundTrip(*style);
        EXPECT_EQ(back->GetStyleNumber(), 100);
        EXPECT_EQ(dynamic_cast<CXmlMapStyle&>(*back).GetTemplateFileName(), "A.xsl");
    }
    // Position 2 still exists under another name: the style keeps it.
    {
        ScopedXslTemplates after({L"A.xsl", L"B.xsl", L"D.xsl"});
        const auto back = RoundTrip(*style);
        EXPECT_EQ(back->GetStyleNumber(), 102);
        EXPECT_EQ(dynamic_cast<CXmlMapStyle&>(*back).GetTemplateFileName(), "D.xsl");
    }
}

TEST_F(MapStyleTest, StyleSettingsRoundTripThroughTheStore)
{
    // Nothing stored yet: loading changes nothing.
    auto untouched = CMapStyle::NewStyle(2, nullptr);
    // 0 is not the default of this setting, so a load that put the defaults back would be noticed.
    // This part has to run before the SavePrefs below, while the store is still empty.
    untouched->noteStyle.m_value = 0;
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    untouched->LoadPrefs();
    ClosePrefsStore();
    EXPECT_EQ(untouched->noteStyle.m_value, 0);

    auto style = CMapStyle::NewStyle(2, nullptr);
    style->titleStyle.m_value = 1;
    style->dataColumn.m_value = 3;
    style->mapFontName.m_value = "Liberation Mono";
    style->mapFontColor.m_value = 0x00FF00;
    style->templatePath.m_value = "NotStored.htm";
    // The store is closed after saving and opened again for loading, so the values must have gone
    // through the store.
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    style->SavePrefs();
    ClosePrefsStore();

    // Style 2 saved the settings and style 0 loads them: they are shared by the styles and not
    // kept for each one.
    auto loaded = CMapStyle::NewStyle(0, nullptr);
    loaded->templatePath.m_value = "Kept.htm";
    ASSERT_EQ(OpenPrefsStore(L""), 0);
    loaded->LoadPrefs();
    ClosePrefsStore();
    EXPECT_EQ(loaded->titleStyle.m_value, 1);
    EXPECT_EQ(loaded->dataColumn.m_value, 3);
    EXPECT_EQ(loaded->mapFontName.m_value, "Liberation Mono");
    EXPECT_EQ(loaded->mapFontColor.m_value, 0x00FF00);
    // The template path is no setting of the store.
    EXPECT_EQ(loaded->templatePath.m_value, "Kept.htm");
}

TEST_F(MapStyleTest, TheGlobalSettingsHoldTheStyleOfTheirNumber)
{
    ASSERT_NE(g_thePrefs.m_mapStyle, nullptr);
    EXPECT_EQ(g_thePrefs.m_mapStyle->GetStyleNumber(), g_thePrefs.m_style.m_value);

    // SetMapStyle replaces the style held by the settings, so a copy is kept for putting it back
    // at the end.
    const auto saved = g_thePrefs.m_mapStyle->Clone();
    const int64_t savedNumber = g_thePrefs.m_style.m_value;
    auto style = CMapStyle::NewStyle(4, nullptr);
    style->titleStyle.m_value = 2;
    g_thePrefs.SetMapStyle(*style);
    EXPECT_EQ(g_thePrefs.m_style.m_value, 4);
    // The settings hold a copy of their own; the caller keeps its style and may change or delete
    // it.
    ASSERT_NE(g_thePrefs.m_mapStyle.get(), style.get());
    EXPECT_EQ(g_thePrefs.m_mapStyle->GetStyleNumber(), 4);
    EXPECT_EQ(g_thePrefs.m_mapStyle->titleStyle.m_value, 2);

    // The settings are global, so the old style and number are put back for the tests that follow.
    g_thePrefs.SetMapStyle(*saved);
    g_thePrefs.m_style.m_value = savedNumber;
}
} // namespace
