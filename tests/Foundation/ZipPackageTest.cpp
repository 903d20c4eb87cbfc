// ZIP package results: entry names, entry contents, files copied from the
// resources folder, refused names and files, and an office document made
// from an authored template.
#include "Foundation/Xml/ZipPackage.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XslDoc.h"
#include "Foundation/Xml/XslSafety.h"
#include "Settings/Prefs.h"
#include "XslTestSupport.h"

#include <unistd.h>

using namespace xsltest;

namespace
{

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

class ZipPackage : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (!HaveTool("unzip"))
            GTEST_SKIP() << "unzip is not installed (scripts/setup.sh installs it)";
        Write("res/Templates/a.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        Write("outside.txt", "outside the resources");
    }

    void WriteZip(const std::string& xml, const std::string& name = "out.zip")
    {
        CXmlDoc result;
        result.LoadXML(xml);
        WriteZipPackage(result, Wide(name), Wide("res/"));
    }
    // The entry names in archive order.
    std::vector<std::string> Entries(const std::string& name = "out.zip")
    {
        std::vector<std::string> entries;
        const CommandResult listing = RunCommand("unzip -Z1 " + ShellQuote(Narrow(name)));
        EXPECT_EQ(listing.status, 0) << listing.output;
        size_t start = 0;
        for (size_t end; (end = listing.output.find('\n', start)) != std::string::npos; start = end + 1)
            entries.push_back(listing.output.substr(start, end - start));
        return entries;
    }
    std::string Entry(const std::string& entry, const std::string& name = "out.zip")
    {
        // unzip -p treats the name as a pattern: escape its brackets.
        std::string pattern;
        for (const char c : entry)
            pattern +=
                (c == '[' || c == ']' || c == '*' || c == '?') ? std::string("\\") + c : std::string(1, c);
        return RunCommand("unzip -p " + ShellQuote(Narrow(name)) + " " + ShellQuote(pattern)).output;
    }
    void ExpectArchiveTests(const std::string& name = "out.zip")
    {
        const CommandResult test = RunCommand("unzip -t " + ShellQuote(Narrow(name)));
        EXPECT_EQ(test.status, 0) << test.output;
    }
};

} // namespace

TEST_F(ZipPackage, EntryNamesJoinTheNamesOfEnclosingElements)
{
    CXmlDoc doc;
    doc.LoadXML("<ZipPackage name='ignored?'><x name='word'><File name='document.xml'/>"
                "<y><File name='inner.xml'/></y></x><File name='styles.xml'/>"
                "<a name='a'><b name='b'><File name='c'/></b></a><File/></ZipPackage>");
    std::vector<std::string> names;
    const CXmlNodeList files = doc.SelectNodes(L"//File");
    for (int index = 0; index < files.GetCount(); ++index)
        names.push_back(GetZipEntryName(files.GetItem(index)));
    // The root's own name counts too when it has one: the walk ends only at
    // an element without a name.
    EXPECT_EQ(names, (std::vector<std::string>{"ignored?/word/document.xml", "inner.xml",
                                               "ignored?/styles.xml", "ignored?/a/b/c", ""}));
    EXPECT_EQ(GetZipEntryName(CXmlNode()), "");
}

TEST_F(ZipPackage, EntriesHoldTheirFirstChildOrTheCopiedFile)
{
    WriteZip("<ZipPackage xmlns:w='urn:w'>"
             "<Folder name='word'><File name='document.xml'><w:document><w:p>caf\xC3\xA9 &amp; &lt;</w:p>"
             "</w:document><ignored/></File></Folder>"
             "<File name='styles.xml'><styles/></File>"
             "<File name='space.xml'>  <after/></File>"
             "<File name='both.xml' copy='./Templates/a.png'><content/></File>"
             "<File name='nothing.xml'/>"
             "<Folder><File name='media/a.png' copy='./Templates/a.png'/></Folder>"
             "</ZipPackage>");
    ExpectArchiveTests();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"word/document.xml", "styles.xml", "space.xml", "both.xml",
                                                   "media/a.png"}));
    // The namespace declared on an enclosing element is declared in the entry.
    EXPECT_EQ(Entry("word/document.xml"),
              std::string(kDeclaration) +
                  "<w:document xmlns:w=\"urn:w\"><w:p>caf\xC3\xA9 &amp; &lt;</w:p></w:document>");
    EXPECT_EQ(Entry("styles.xml"), std::string(kDeclaration) + "<styles/>");
    EXPECT_EQ(Entry("space.xml"), std::string(kDeclaration) + "  ");
    EXPECT_EQ(Entry("both.xml"), std::string(kDeclaration) + "<content/>");
    EXPECT_EQ(Entry("media/a.png"), Read("res/Templates/a.png"));
    EXPECT_EQ(Entry("media/a.png").size(), 16u);
}

TEST_F(ZipPackage, RefusedNamesAndFilesWriteNothing)
{
    ASSERT_EQ(symlink(Narrow("outside.txt").c_str(), Narrow("res/link.txt").c_str()), 0);
    Write("out.zip", "previous");
    struct Case
    {
        const char* what;
        const char* file; // a File element
        long code;
    };
    const Case cases[] = {
        {"a step up", "<File name='../evil.xml'><x/></File>", EACCES},
        {"a step up further in", "<Folder name='a'><File name='../../evil.xml'><x/></File></Folder>", EACCES},
        {"a step up with backslashes", "<File name='a\\..\\..\\evil.xml'><x/></File>", EACCES},
        {"an absolute name", "<File name='/tmp/evil.xml'><x/></File>", EACCES},
        {"an empty folder name", "<Folder name=''><File name='evil.xml'><x/></File></Folder>", EACCES},
        {"no name at all", "<File><x/></File>", EACCES},
        {"an absolute copy", "<File name='a' copy='/etc/hostname'/>", EACCES},
        {"a copy above the resources", "<File name='a' copy='./..'/>", EACCES},
        {"the resources folder itself", "<File name='a' copy='./Templates/..'/>", EACCES},
        {"a copy through a link", "<File name='a' copy='./link.txt'/>", EACCES},
        {"a copy without the resources prefix", "<File name='a' copy='outside.txt'/>", EACCES},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Thrown thrown = Catch(
            [&] {
                WriteZip(std::string("<ZipPackage><File name='ok.xml'><ok/></File>") + c.file +
                         "</ZipPackage>");
            });
        EXPECT_EQ(thrown.kind, KindOf<CXslAccessRefusedError>());
        EXPECT_EQ(thrown.code, c.code);
        EXPECT_EQ(thrown.message.rfind(std::string_view(c.file).find("copy=") == std::string_view::npos
                                           ? L"The XSL template tried to write the file \""
                                           : L"The XSL template tried to read the file \"",
                                       0),
                  0u)
            << OsToUtf8(thrown.message);
        EXPECT_EQ(Read("out.zip"), "previous");
        EXPECT_EQ(Files(), (std::vector<std::string>{"out.zip", "outside.txt", "res", "res/Templates",
                                                     "res/Templates/a.png", "res/link.txt"}));
    }

    // A copy file that is missing names the file; the old archive stays.
    Thrown thrown =
        Catch([&] { WriteZip("<ZipPackage><File name='a' copy='./Templates/missing.png'/></ZipPackage>"); });
    EXPECT_EQ(thrown.kind, KindOf<CReadError>());
    EXPECT_EQ(thrown.code, ENOENT);
    EXPECT_EQ(Read("out.zip"), "previous");
}

TEST_F(ZipPackage, AnArchiveThatCannotBeWrittenRaisesTheWriteError)
{
    const Thrown thrown =
        Catch([&] { WriteZip("<ZipPackage><File name='a'><a/></File></ZipPackage>", "no/such/out.zip"); });
    EXPECT_EQ(thrown.kind, KindOf<CWriteError>());
    EXPECT_EQ(thrown.code, ENOENT);
    if (geteuid() != 0)
    {
        fs::create_directories(m_folder / "locked");
        fs::permissions(m_folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(
            Catch([&] { WriteZip("<ZipPackage><File name='a'><a/></File></ZipPackage>", "locked/out.zip"); })
                .kind,
            KindOf<CWriteError>());
        fs::permissions(m_folder / "locked", fs::perms::owner_all);
    }
    // An empty package is still an archive: the end record alone.
    WriteZip("<ZipPackage/>");
    EXPECT_EQ(Read("out.zip"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST_F(ZipPackage, ATransformationCopiesFromTheSettingsResourcesFolder)
{
    Write("copy.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><ZipPackage><File name="media/a.png" copy="./Templates/a.png"/></ZipPackage></xsl:template>
</xsl:stylesheet>)");
    CXslDoc xsl;
    xsl.Load(Wide("copy.xsl"));
    CXmlDoc doc;
    doc.LoadXML("<r/>");
    const OsString saved = g_thePrefs.m_rootDir;
    g_thePrefs.m_rootDir = Wide("res/");
    const Thrown thrown = Catch([&] { doc.TransformToFile(xsl, Wide("out.zip")); });
    g_thePrefs.m_rootDir = saved;
    ASSERT_FALSE(thrown.thrown) << thrown.kind;
    ExpectArchiveTests();
    EXPECT_EQ(Entry("media/a.png"), Read("res/Templates/a.png"));
}

TEST_F(ZipPackage, AnOfficeDocumentFromATemplate)
{
    CXslDoc xsl;
    xsl.Load(Utf8ToOs((DataFolder() / "docx.xsl").string()));
    xsl.RegisterNamespaces();
    xsl.SetParam(L"heading", "Pages & \"links\" of caf\xC3\xA9");
    CXmlDoc pages;
    pages.LoadDoc(Utf8ToOs((DataFolder() / "pages.xml").string()));
    pages.TransformToFile(xsl, Wide("pages.docx"));
    ExpectArchiveTests("pages.docx");
    EXPECT_EQ(Entries("pages.docx"),
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
    const std::string document = Entry("word/document.xml", "pages.docx");
    EXPECT_EQ(document.rfind(kDeclaration, 0), 0u);
    EXPECT_NE(document.find(
                  "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"),
              std::string::npos);
    EXPECT_NE(document.find("Pages &amp; \"links\" of caf\xC3\xA9"), std::string::npos);

    const char* office = HaveTool("libreoffice") ? "libreoffice" : HaveTool("soffice") ? "soffice" : nullptr;
    if (!office)
        GTEST_SKIP() << "LibreOffice is not installed, so the package was not opened in an office program "
                        "(it is not in scripts/debian-packages.txt because of its size)";
    const CommandResult convert =
        RunCommand(std::string(office) + " -env:UserInstallation=file://" + Narrow("lo-profile") +
                   " --headless --convert-to pdf --outdir " + ShellQuote(Narrow("pdf")) + " " +
                   ShellQuote(Narrow("pages.docx")));
    EXPECT_EQ(convert.status, 0) << convert.output;
    EXPECT_EQ(Read("pdf/pages.pdf").rfind("%PDF", 0), 0u) << convert.output;
}
