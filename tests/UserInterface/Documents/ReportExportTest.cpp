// The exports and imports of a map made by a crawl of the fixture site on
// 127.0.0.1: every shipped export template's output opened by its consumer
// (Python's csv module, xmllint, LibreOffice), the SVG drawing with
// rsvg-convert, the HTML report folder, settings files and CSV map data.
#include "Documents/ReportExport.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Documents/ExportMenu.h"
#include "Foundation/XslTestSupport.h"
#include "Host/ScanTestSupport.h"
#include "Settings/RuleSet.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using xsltest::HaveTool;
using xsltest::RunCommand;
using xsltest::ShellQuote;

namespace
{

// Crawls a small site, exports or imports its map, and lets independent programs judge the files.
// An export runs from a template found by its menu title through ExportToFileLocation, which goes
// by way of an intermediate XML file, to an output that Python, xmllint, unzip or LibreOffice
// reads. The import tests go the other way, from a CSV file to the pages and the map's style. All
// of it works on the global current map, which Restyle replaces. Where LibreOffice or rsvg-convert
// is missing, the test is skipped at that point, after the checks that do not need it.
std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, so the searches for content below then fail without an exception.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Each test starts with a finished crawl, a current map and an empty "out" folder for its files.
class ReportExportTest : public ScanFixture
{
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        Scan("/index.html");
        ASSERT_NE(CSiteMap::GetCurrentMap(), nullptr);
        fs::create_directories(Out());
    }

    fs::path Out() const { return m_home.Root() / "out"; }
    // Looks the current map up at each call. Restyle puts another map in its place, so call this
    // again afterwards and do not keep the reference.
    CSiteMap& Map() { return *CSiteMap::GetCurrentMap(); }

    // The shipped template whose item has the title.
    std::string TemplateOf(const std::string& title)
    {
        const std::vector<ExportFormatMenuItem> menu = ExportMenu::SetupExportMenu();
        const ExportFormatMenuItem* item = ExportMenu::FindItemWithTitle(menu, title);
        // The path is copied into the result before the local menu goes away. An unknown title
        // gives an empty path.
        return item ? item->GetXSLTemplatePath() : std::string();
    }

    // Makes the current map one of the style, laid out.
    void Restyle(int style)
    {
        std::unique_ptr<CSiteMap> map = CSiteMap::NewMap(CMapStyle::NewStyle(style, nullptr));
        // The layout is made before the map becomes the current one; after the move below the
        // local pointer is empty and can no longer be used.
        map->Create();
        CSiteMap::SetCurrentMap(std::move(map));
    }

    static std::string Python(const std::string& script, const fs::path& file)
    {
        // Script and path are each quoted for the shell. With "python3 -c" the file arrives in the
        // script as sys.argv[1].
        const xsltest::CommandResult result =
            RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(file.string()));
        // A check that does not stop the test, so the output comes back even from a failed script
        // and shows up in the later messages.
        EXPECT_EQ(result.status, 0) << result.output;
        return result.output;
    }
};

} // namespace

TEST_F(ReportExportTest, TheCsvExportOpensInPythonsCsvModuleWithOneRowPerPage)
{
    const fs::path csv = Out() / "Report.csv";
    ReportExport::ExportToFileLocation(csv.string(), TemplateOf("Page List (CSV)"), Map());
    // The intermediate file beside the destination must be gone after a successful export.
    EXPECT_FALSE(fs::exists(Out() / "Report.tmp.xml"));
    // Rows, columns of the first two rows, and every address of the crawl.
    const std::string output = Python("import csv,sys\n"
                                      "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                                      "print(len(rows)); print(rows[0]); print(len(rows[1]))\n"
                                      "print(' '.join(sorted(r[0] for r in rows[1:])))\n",
                                      csv);
    // The lines come in the order the script prints them: number of rows, header, width of the
    // first data row, and the sorted addresses on one line.
    std::istringstream lines(output);
    std::string count, header, width, addresses;
    std::getline(lines, count);
    std::getline(lines, header);
    std::getline(lines, width);
    std::getline(lines, addresses);
    // The header, then the pages of the map: the site's pages the crawl
    // reached and its robots.txt.
    EXPECT_GE(std::stoi(count), 1 + 10) << output;
    EXPECT_NE(addresses.find(m_server.Url("/robots.txt")), std::string::npos) << addresses;
    // This is Python's way of printing a list, hence the brackets and single quotes; they are not
    // in the CSV file.
    EXPECT_EQ(header, "['Address', 'Title', 'Status', 'MIME Type', 'Level', 'Off Site', 'Last Modified']");
    EXPECT_EQ(width, "7");
    EXPECT_NE(addresses.find(m_server.Url("/index.html")), std::string::npos) << addresses;
    EXPECT_NE(addresses.find(m_server.Url("/docs/one.html")), std::string::npos) << addresses;
}

TEST_F(ReportExportTest, TheXmlExportIsWellFormed)
{
    const fs::path xml = Out() / "Report.xml";
    ReportExport::ExportToFileLocation(xml.string(), TemplateOf("Page List (XML)"), Map());
    EXPECT_FALSE(fs::exists(Out() / "Report.tmp.xml"));
    const xsltest::CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(xml.string()));
    EXPECT_EQ(lint.status, 0) << lint.output;
    const std::string text = ReadFile(xml);
    EXPECT_NE(text.find("<pages "), std::string::npos);
    // The quotes around the address make this match the whole attribute, so a longer address that
    // only begins the same does not count.
    EXPECT_NE(text.find("address=\"" + m_server.Url("/a.html") + "\""), std::string::npos) << text;
}

TEST_F(ReportExportTest, TheSitemapsOrgExportIsValidByTheProtocolSchema)
{
    const fs::path xml = Out() / "sitemap.xml";
    ReportExport::ExportToFileLocation(xml.string(), TemplateOf("Sitemap (sitemaps.org XML)"), Map());
    // The schema comes from the test's own data folder. Validation is stricter than the plain XML
    // check: element names, their order and value formats have to fit too.
    const fs::path schema = fs::path(QUORV_TEST_SOURCE_DIR) / "data" / "sitemaps" / "sitemap.xsd";
    const xsltest::CommandResult lint = RunCommand("xmllint --noout --schema " + ShellQuote(schema.string()) +
                                                   " " + ShellQuote(xml.string()));
    EXPECT_EQ(lint.status, 0) << lint.output;
    const std::string text = ReadFile(xml);
    EXPECT_NE(text.find("<loc>" + m_server.Url("/a.html") + "</loc>"), std::string::npos) << text;
    EXPECT_EQ(text.find("missing.html"), std::string::npos) << "a failed page is left out";
}

TEST_F(ReportExportTest, TheSpreadsheetExportIsAnOfficePackageThatLibreOfficeOpens)
{
    const fs::path workbook = Out() / "Report.xml";
    ReportExport::ExportToFileLocation(workbook.string(), TemplateOf("Spreadsheet (Office Open XML)"), Map());
    // The destination is named .xml, yet the file is a zip package, which begins with "PK".
    // Calling rfind with position 0 tests the beginning only.
    EXPECT_EQ(ReadFile(workbook).rfind("PK", 0), 0u);
    // Lists just the entry names, one on each line.
    const xsltest::CommandResult list = RunCommand("unzip -Z1 " + ShellQuote(workbook.string()));
    ASSERT_EQ(list.status, 0) << list.output;
    for (const char* entry : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                              "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"})
        EXPECT_NE(list.output.find(entry), std::string::npos) << entry << "\n" << list.output;
    // The pipe's exit status is that of xmllint, which also fails on empty input, so a sheet that
    // could not be unpacked is noticed as well.
    const xsltest::CommandResult sheet = RunCommand("unzip -p " + ShellQuote(workbook.string()) +
                                                    " xl/worksheets/sheet1.xml | xmllint --noout -");
    EXPECT_EQ(sheet.status, 0) << sheet.output;

    // Either program name will do. The skip comes only after the structure checks, so those count
    // on every machine.
    const char* office = HaveTool("libreoffice") ? "libreoffice" : HaveTool("soffice") ? "soffice" : nullptr;
    if (!office)
        GTEST_SKIP() << "LibreOffice is not installed: the package's structure was checked, not opened";
    // The package under the extension office programs know it by.
    fs::copy_file(workbook, Out() / "Report.xlsx");
    // A profile of its own keeps the conversion apart from the user's settings and from an office
    // program already running.
    const fs::path profile = Out() / "lo-profile";
    const xsltest::CommandResult convert =
        RunCommand(std::string(office) + " -env:UserInstallation=file://" + profile.string() +
                   " --headless --convert-to pdf --outdir " + ShellQuote(Out().string()) + " " +
                   ShellQuote((Out() / "Report.xlsx").string()));
    EXPECT_EQ(convert.status, 0) << convert.output;
    // The PDF is checked besides the exit status: if none was made, ReadFile gives an empty string
    // and this fails.
    EXPECT_EQ(ReadFile(Out() / "Report.pdf").rfind("%PDF", 0), 0u) << convert.output;
}

TEST_F(ReportExportTest, AFailedExportKeepsThePreviousFileAndLeavesNoIntermediateFile)
{
    const fs::path csv = Out() / "Report.csv";
    // The file that has to survive. The temporary stream closes it at the end of the statement.
    std::ofstream(csv) << "previous";
    const fs::path broken = Out() / "broken csv.xsl";
    // The template is well-formed XML, but its select expression is not valid XPath, so the
    // failure comes from using the stylesheet and not from reading the file.
    std::ofstream(broken) << "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                             "<xsl:template match='/'><xsl:value-of select='nonsense(('/></xsl:template>"
                             "</xsl:stylesheet>";
    const xsltest::Thrown thrown =
        xsltest::Catch([&] { ReportExport::ExportToFileLocation(csv.string(), broken.string(), Map()); });
    EXPECT_TRUE(thrown.thrown);
    // The old content is still there, so the destination may be replaced only once the
    // transformation has succeeded.
    EXPECT_EQ(ReadFile(csv), "previous");
    EXPECT_FALSE(fs::exists(Out() / "Report.tmp.xml"));
}

TEST_F(ReportExportTest, TheIntermediateFileNeverTakesTheDestinationsOrAnExistingName)
{
    EXPECT_EQ(ReportExport::IntermediateXmlPath((Out() / "Report.csv").string()),
              (Out() / "Report.tmp.xml").string());
    const fs::path same = Out() / "Report.tmp.xml";
    // Here the destination itself has the name the intermediate file would normally get, so
    // another must be chosen.
    EXPECT_NE(ReportExport::IntermediateXmlPath(same.string()), same.string());
    // A file that already exists under the intermediate name is not overwritten; a number is
    // added, giving Taken.tmp1.xml.
    std::ofstream(Out() / "Taken.tmp.xml") << "the user's";
    EXPECT_EQ(ReportExport::IntermediateXmlPath((Out() / "Taken.csv").string()),
              (Out() / "Taken.tmp1.xml").string());
    // An export to a name that ends like the intermediate file keeps its result.
    ReportExport::ExportToFileLocation(same.string(), TemplateOf("Page List (XML)"), Map());
    // If the intermediate file shared this name, cleaning it up would remove the result.
    EXPECT_NE(ReadFile(same).find("<pages "), std::string::npos);
}

TEST_F(ReportExportTest, TheSvgDrawingRendersAndIsRefusedForAMapThatIsNoImage)
{
    const fs::path svg = Out() / "Map.svg";
    // Style 3 is not drawn as an image. The refusal is a false return value, not an error, and no
    // file is begun.
    Restyle(3);
    EXPECT_FALSE(ReportExport::ExportSvg(svg.string(), Map()));
    EXPECT_FALSE(fs::exists(svg));

    // Style 1 is drawn, so the same call with the same path now succeeds.
    Restyle(1);
    ASSERT_TRUE(ReportExport::ExportSvg(svg.string(), Map()));
    ASSERT_TRUE(fs::is_regular_file(svg));
    if (!HaveTool("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert is not installed";
    const xsltest::CommandResult render = RunCommand(
        "rsvg-convert -o " + ShellQuote((Out() / "Map.png").string()) + " " + ShellQuote(svg.string()));
    EXPECT_EQ(render.status, 0) << render.output;
    EXPECT_GT(fs::file_size(Out() / "Map.png"), 0u);
}

TEST_F(ReportExportTest, SettingsSavedAndLoadedAgainLeaveTheSameSettings)
{
    const fs::path first = Out() / "Options.sset";
    // Save, load and save again: if loading lost or changed a setting that is saved, the two files
    // would differ.
    ReportExport::SaveSettings(first.string());
    const xsltest::CommandResult lint = RunCommand("xmllint --noout " + ShellQuote(first.string()));
    EXPECT_EQ(lint.status, 0) << lint.output;
    ReportExport::LoadSettings(first.string());
    const fs::path second = Out() / "Again.sset";
    ReportExport::SaveSettings(second.string());
    EXPECT_EQ(ReadFile(first), ReadFile(second));

    // The inner element is never closed, so the file is not well-formed XML.
    std::ofstream(Out() / "Bad.sset") << "<prefs><unclosed></prefs>";
    EXPECT_TRUE(xsltest::Catch([&] { ReportExport::LoadSettings((Out() / "Bad.sset").string()); }).thrown);
    EXPECT_TRUE(
        xsltest::Catch([&] { ReportExport::LoadSettings((Out() / "Missing.sset").string()); }).thrown);
    // Saves once more after the two failed loads. Matching the first file shows that neither left
    // the settings partly changed.
    EXPECT_EQ(ReadFile(first),
              [&]
              {
                  ReportExport::SaveSettings(second.string());
                  return ReadFile(second);
              }());
}

TEST_F(ReportExportTest, ImportedMapDataReachesThePagesAndTheMapsGraph)
{
    Restyle(1);
    // Start values the import has to replace: no graph and column 3. Afterwards the column is 0
    // and the graph is the thermometer.
    Map().GetStyle()->dataStyle.m_value = 0;
    Map().GetStyle()->dataColumn.m_value = 3;
    const fs::path csv = Out() / "Visits.csv";
    // The rows try different things: a plain number, a quoted number with a comma inside, a
    // comment line, and an address the crawl never reached.
    std::ofstream(csv) << "Address,Visits,Short_Title\n"
                       << m_server.Url("/index.html") << ",250,Start\n"
                       << m_server.Url("/a.html") << ",\"1,5\",Page A\n"
                       << "# a comment\n"
                       << "http://not-crawled.invalid/,9,Nowhere\n";
    const ReportExport::MapDataImport result = ReportExport::ImportMapData(csv.string(), Map());
    // Only the two crawled addresses count; the comment and the foreign address are passed over
    // without an error.
    EXPECT_EQ(result.pagesWithData, 2);
    EXPECT_EQ(result.pagesOfSite, g_theWeb.GetHomeSite()->GetPageCount());
    EXPECT_EQ(ReportExport::ImportAlertText(result), "The imported file contained data for 2 of the " +
                                                         std::to_string(result.pagesOfSite) +
                                                         " pages on the site map.");
    EXPECT_EQ(Map().GetStyle()->dataColumn.m_value, 0);
    EXPECT_EQ(Map().GetStyle()->dataStyle.m_value, ReportExport::kThermometerGraph);
    const CPage* home = g_theWeb.GetHomeSite()->GetHomePage();
    // The column's name and its value are kept with the page as XML.
    EXPECT_NE(home->m_dataXml.find("<col>Visits</col>"), std::string::npos) << home->m_dataXml;
    EXPECT_NE(home->m_dataXml.find("250"), std::string::npos) << home->m_dataXml;

    // The redrawn map draws the data: its drawing holds the charts' legend
    // with the column's name, and the new short title.
    const fs::path svg = Out() / "Data.svg";
    // No Restyle in between: the import itself has to bring the current map up to date, or the
    // drawing would lack the data.
    ASSERT_TRUE(ReportExport::ExportSvg(svg.string(), Map()));
    const std::string drawing = ReadFile(svg);
    EXPECT_NE(drawing.find("Visits"), std::string::npos);
    EXPECT_NE(drawing.find("Start"), std::string::npos);
}

TEST_F(ReportExportTest, AnImportCoveringEveryPageShowsNoAlertAndAListMapKeepsItsGraphKind)
{
    // Style 3 again, the one refused as a drawing: here the import must leave the graph kind at 0,
    // where a drawn map gets the thermometer.
    Restyle(3);
    Map().GetStyle()->dataStyle.m_value = 0;
    const fs::path csv = Out() / "All.csv";
    {
        // The inner block closes the file before the import reads it; otherwise rows could still
        // be waiting in the buffer.
        std::ofstream file(csv);
        file << "Address,Visits\n";
        // One row for each page of the site, so the two counts are equal.
        for (const CPage* page : g_theWeb.GetHomeSite()->GetPages())
            file << page->Url() << ",1\n";
    }
    const ReportExport::MapDataImport result = ReportExport::ImportMapData(csv.string(), Map());
    EXPECT_EQ(result.pagesWithData, result.pagesOfSite);
    // With nothing left out there is nothing to tell the user, which is given as an absent text
    // and not an empty one.
    EXPECT_EQ(ReportExport::ImportAlertText(result), std::nullopt);
    EXPECT_EQ(Map().GetStyle()->dataStyle.m_value, 0);
}

TEST_F(ReportExportTest, AnUnreadableOrDamagedCsvFileIsAnErrorNotACrash)
{
    // A file that cannot be opened is an error, unlike the odd contents below, which are read as
    // far as they go.
    EXPECT_TRUE(
        xsltest::Catch([&] { ReportExport::ImportMapData((Out() / "Missing.csv").string(), Map()); }).thrown);
    // Among these are an empty file, a quote that is never closed, and rows made of separators
    // alone.
    for (const char* text : {"", "\"unclosed,1\n", "\xff\xfe\x00,\x01\n,,,,\n\"\"\"\n", ",\n,\n"})
    {
        const fs::path csv = Out() / "Odd.csv";
        // The same file is emptied and written anew for each text, and closed before the import
        // opens it.
        std::ofstream(csv, std::ios::binary | std::ios::trunc) << text;
        EXPECT_NO_THROW(ReportExport::ImportMapData(csv.string(), Map())) << text;
    }
}
