// CSV map data: the data XML, titles and counts that a file gives the pages
// of a hand-made web, the CSV reader, and numbers in a locale's punctuation.
#include "Crawl/CsvImport.h"
#include "CrawlTestSupport.h"
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlNode.h"
#include "Support/TestHome.h"

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace
{

class CsvImport : public CrawlFixture
{
protected:
    void SetUp() override
    {
        CrawlFixture::SetUp();
        m_home = MakeSite("http://www.example.com/");
        m_a = AddPage(m_home, "/a");
        m_b = AddPage(m_home, "/b");
    }

    // Writes the text to a file of the name and imports it.
    int Import(const std::string& text, int flags = 3, const std::string& name = "data.csv",
               const CsvNumberFormat& format = CsvNumberFormat())
    {
        const std::filesystem::path path = m_folder.Root() / name;
        std::ofstream(path, std::ios::binary) << text;
        return ImportMapData(Utf8ToOs(path.string()), flags, format);
    }

    static std::vector<std::vector<utfstring>> Records(const std::string& text)
    {
        std::vector<std::vector<utfstring>> records;
        CCsvReader reader(text);
        CsvRecord record;
        while (reader.NextCsvRecord(record))
            if (!record.m_ignored)
                records.push_back(record.m_fields);
        return records;
    }

    TestHome m_folder;
    CPage* m_home = nullptr;
    CPage* m_a = nullptr;
    CPage* m_b = nullptr;
};

using Fields = std::vector<utfstring>;

TEST_F(CsvImport, RowsBecomeTheDataOfTheirPages)
{
    EXPECT_EQ(Import("URL,Visits,Score\n/a,10,3\n/b,250,7\n"), 2);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='250'>10</val><val max='7'>3</val></row></data>");
    EXPECT_EQ(m_b->m_dataXml, "<data><row><val max='250'>250</val><val max='7'>7</val></row></data>");
    // Rows matched, so the home page without data says so.
    EXPECT_EQ(m_home->m_dataXml, "<nodata/>");

    // The home page's data names the value columns.
    EXPECT_EQ(Import("URL,Visits,Score\n/a,10,3\n/b,250,7\n/,5,1\n"), 3);
    EXPECT_EQ(m_home->m_dataXml, "<data><cols><col>Visits</col><col>Score</col></cols>"
                                 "<row><val max='250'>5</val><val max='7'>1</val></row></data>");
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='250'>10</val><val max='7'>3</val></row></data>");
    EXPECT_FALSE(g_theWeb.m_importInProgress);
}

TEST_F(CsvImport, ColumnsWithoutAHeaderAndMaximaInTheirShortestForm)
{
    // More fields than the header names, and absolute addresses.
    EXPECT_EQ(Import("URL,Visits\nhttp://www.example.com/a,2.5,1234567\n/b,100,0.5\n"), 2);
    EXPECT_EQ(m_a->m_dataXml,
              "<data><row><val max='100'>2.5</val><val max='1.23457e+06'>1234567</val></row></data>");

    // Without a header every value column is "No_Header".
    EXPECT_EQ(Import("/,1,2\n/a,3,4\n"), 2);
    EXPECT_EQ(m_home->m_dataXml, "<data><cols><col>No_Header</col><col>No_Header</col></cols>"
                                 "<row><val max='3'>1</val><val max='4'>2</val></row></data>");
}

TEST_F(CsvImport, TitleColumnsSetTheTitles)
{
    EXPECT_EQ(Import("URL,Short_Title\n/a,Short A\n"), 1);
    EXPECT_EQ(m_a->ShortTitle(), "Short A");
    EXPECT_TRUE(m_a->m_dataXml.empty());

    EXPECT_EQ(Import("URL,Full_Title,Visits\n/b,\"The page, B\",7\n"), 1);
    EXPECT_EQ(m_b->Title(), "The page, B");
    EXPECT_EQ(m_b->m_dataXml, "<data><row><val max='0'>The page, B</val><val max='7'>7</val></row></data>");
}

TEST_F(CsvImport, APageKeepsTheDataOfItsFirstRow)
{
    EXPECT_EQ(Import("URL,Visits\n/a,1\n/a,2\n", 3), 2);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='2'>1</val></row></data>");
    // Without clearing, earlier data stays; clearing empties every page first.
    EXPECT_EQ(Import("URL,Visits\n/a,9\n", 1), 1);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='2'>1</val></row></data>");
    EXPECT_EQ(Import("URL,Visits\n/a,9\n", 2), 1);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='9'>9</val></row></data>");
}

TEST_F(CsvImport, IgnoredLinesAndASecondHeader)
{
    // Comments, lines starting with a comma, empty lines and unknown pages
    // count for nothing; a second header ends the maxima.
    const std::string text = "# made by hand\nURL,Visits\n\n,5\n/missing,99\n/a,4\nAgain,Header\n/b,50\n";
    EXPECT_EQ(Import(text), 2);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='4'>4</val></row></data>");
    EXPECT_EQ(m_b->m_dataXml, "<data><row><val max='4'>50</val></row></data>");

    // A file that matches nothing leaves the home page alone.
    EXPECT_EQ(Import("URL,Visits\n/missing,1\n"), 0);
    EXPECT_TRUE(m_home->m_dataXml.empty());
}

TEST_F(CsvImport, TextValuesAreEscapedAndCountByTheirLeadingNumber)
{
    EXPECT_EQ(Import("URL,Visits,Note\n/a,12abc,<b>&'\"x\"'</b>\n"), 1);
    EXPECT_EQ(m_a->m_dataXml,
              "<data><row><val max='12'>12abc</val>"
              "<val max='0'>&#60;b&#62;&#38;&#39;&#34;x&#34;&#39;&#60;/b&#62;</val></row></data>");
    CXmlDoc document;
    EXPECT_FALSE(m_a->GetDataXml(document).IsEmpty());
}

TEST_F(CsvImport, NumbersFollowTheGivenPunctuation)
{
    CsvNumberFormat english;
    english.m_thousandsSeparator = ",";
    EXPECT_EQ(Import("URL,Visits,Share\n/a,\"1,234\",\"-0.5\"\n", 3, "data.csv", english), 1);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='1234'>1234</val><val max='0'>-0.5</val></row></data>");

    // A comma as the decimal point: the value keeps it, the max uses ".".
    CsvNumberFormat german;
    german.m_decimalPoint = ",";
    german.m_thousandsSeparator = ".";
    EXPECT_EQ(Import("URL,Visits\n/a,\"1.234,5\"\n", 3, "data.csv", german), 1);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='1234.5'>1234,5</val></row></data>");

    // The process's own locale plays no part.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(ParseCsvNumber("2,5", german), 2.5);
    EXPECT_EQ(ParseCsvNumber("  +7.25e1", CsvNumberFormat()), 72.5);
    EXPECT_EQ(ParseCsvNumber("abc", CsvNumberFormat()), 0);
    EXPECT_EQ(ParseCsvNumber("1.5", german), 15);
    std::setlocale(LC_NUMERIC, saved.c_str());

    struct Case
    {
        const char* text;
        bool number;
    };
    for (const Case& c : {Case{"12", true}, Case{" 1,234.5", true}, Case{"-3", true}, Case{"", false},
                          Case{"  ", false}, Case{"12 ", false}, Case{"1e5", false}, Case{"\xC3\xA9", false}})
        EXPECT_EQ(IsCsvNumber(c.text, english), c.number) << c.text;
}

TEST_F(CsvImport, TheReaderFollowsRfc4180)
{
    // Empty fields stay empty and keep the fields after them.
    EXPECT_EQ(Records("/a,,3,\n"), (std::vector<Fields>{{"/a", "", "3", ""}}));
    // Quoted fields hold commas, doubled quotes and line breaks.
    EXPECT_EQ(Records("/a,\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n/b,1\r\n"),
              (std::vector<Fields>{{"/a", "x, y", "say \"hi\"", "two\r\nlines"}, {"/b", "1"}}));
    // Line ends of every kind; no empty records between CR LF lines.
    EXPECT_EQ(Records("a\r\nb\rc\nd"), (std::vector<Fields>{{"a"}, {"b"}, {"c"}, {"d"}}));
    // Leading blanks go, trailing ones stay; an unclosed quote runs to the end.
    EXPECT_EQ(Records("  /a ,\t\"q\"  ,\"open,\nend"), (std::vector<Fields>{{"/a ", "q", "open,\nend"}}));
    // A comment line is passed over whole, quotes and all.
    EXPECT_EQ(Records("# \"not closed\n/a,1\n"), (std::vector<Fields>{{"/a", "1"}}));
    // A long line stays one record.
    const std::string longValue(5000, '7');
    EXPECT_EQ(Records("/a," + longValue + "\n"), (std::vector<Fields>{{"/a", longValue}}));
}

TEST_F(CsvImport, AnEmptyFieldKeepsItsColumnsApart)
{
    EXPECT_EQ(Import("URL,Visits,Score\n/a,,3\n"), 1);
    EXPECT_EQ(m_a->m_dataXml, "<data><row><val max='0'></val><val max='3'>3</val></row></data>");
}

TEST_F(CsvImport, FilesThatAreNotCsvOrCannotBeRead)
{
    m_a->m_dataXml = "<data/>";
    // Not a ".csv" path: nothing is read, but the data is emptied as asked.
    EXPECT_EQ(Import("URL,Visits\n/b,1\n", 3, "data.txt"), 0);
    EXPECT_TRUE(m_a->m_dataXml.empty());
    EXPECT_TRUE(m_b->m_dataXml.empty());
    EXPECT_EQ(Import("URL,Visits\n/b,1\n", 3, "DATA.CSV"), 1);

    const OsString missing = Utf8ToOs((m_folder.Root() / "missing.csv").string());
    long code = 0;
    try
    {
        ImportMapData(missing, 3, CsvNumberFormat());
    }
    catch (CError* error)
    {
        EXPECT_NE(dynamic_cast<CReadError*>(error), nullptr);
        code = error->GetCode();
        CError::Release(error);
    }
    EXPECT_EQ(code, ENOENT);
    EXPECT_FALSE(g_theWeb.m_importInProgress);
}

TEST(CsvImportHelpers, TheEnvironmentsLocaleGivesThePunctuation)
{
    const char* kept = std::getenv("LC_ALL");
    const std::string saved = kept ? kept : "";
    for (const char* name : {"C", "no_SUCH.locale"})
    {
        SCOPED_TRACE(name);
        setenv("LC_ALL", name, 1);
        const CsvNumberFormat format = CsvNumberFormat::FromEnvironment();
        EXPECT_EQ(format.m_decimalPoint, ".");
        EXPECT_EQ(format.m_thousandsSeparator, "");
        EXPECT_EQ(format.m_negativeSign, "-");
    }
    if (kept)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST(CsvImportHelpers, StreamTextEndsAtItsFirstNul)
{
    std::ostringstream stream;
    stream << "abc" << '\0' << "def";
    EXPECT_EQ(AppendStreamText(stream), "abc");
    EXPECT_EQ(NormaliseNumber("1,234,567", CsvNumberFormat{".", ",", "", "-"}), "1234567");
    EXPECT_EQ(NormaliseNumber("1,234", CsvNumberFormat()), "1,234");
}

} // namespace
