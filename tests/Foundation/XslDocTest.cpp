// Stylesheet documents and transformations: the same bytes as xsltproc, the
// parameters, the template namespaces, transforming one node, and a
// template that tries to write files or reach the network.
#include "Foundation/Xml/XslDoc.h"
#include "Foundation/Xml/XmlElement.h"
#include "Foundation/Xml/XslSafety.h"
#include "Settings/Prefs.h"
#include "XslTestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace xsltest;

namespace
{

class XslTransform : public TempFolderTest
{
protected:
    // Loads one of the authored stylesheets, ready to transform.
    void LoadStylesheet(CXslDoc& xsl, const std::string& name) const
    {
        xsl.Load(Utf8ToOs((DataFolder() / name).string()));
        xsl.RegisterNamespaces();
    }
    void LoadPages(CXmlDoc& doc) const { doc.LoadDoc(Utf8ToOs((DataFolder() / "pages.xml").string())); }
};

// A listener on 127.0.0.1 that counts and drops every connection.
class ConnectionCounter
{
public:
    ConnectionCounter()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_socket, 16) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread(
            [this]
            {
                while (!m_stop)
                {
                    pollfd waiting{m_socket, POLLIN, 0};
                    if (poll(&waiting, 1, 50) > 0)
                        if (const int client = accept(m_socket, nullptr, nullptr); client >= 0)
                        {
                            ++m_connections;
                            close(client);
                        }
                }
            });
    }
    ~ConnectionCounter()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            close(m_socket);
    }
    int Port() const { return m_port; }
    int Connections()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return m_connections;
    }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

} // namespace

TEST_F(XslTransform, OutputEqualsXsltproc)
{
    if (!HaveTool("xsltproc"))
        GTEST_SKIP() << "xsltproc is not installed (scripts/setup.sh installs it)";
    struct Case
    {
        const char* stylesheet;
        const char* heading; // string parameter
        long limit;          // number parameter; 0 leaves it unset
    };
    const Case cases[] = {
        {"report-html.xsl", "It's <b>caf\xC3\xA9</b> & co", 2},
        {"report-html.xsl", "", 0},
        {"report-xml.xsl", "Pages \"all\" > 1", 0},
        {"report-text.xsl", "1 + 1", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stylesheet) + " heading=" + c.heading);
        CXslDoc xsl;
        LoadStylesheet(xsl, c.stylesheet);
        xsl.SetParam(L"heading", c.heading);
        std::string command = "xsltproc --stringparam heading " + ShellQuote(c.heading);
        if (c.limit != 0)
        {
            xsl.SetParamLong(L"limit", c.limit);
            command += " --param limit " + ShellQuote(std::to_string(c.limit));
        }
        CXmlDoc pages;
        LoadPages(pages);
        pages.TransformToFile(xsl, Wide("ours.out"));

        command += " -o " + ShellQuote(Narrow("theirs.out")) + " " +
                   ShellQuote((DataFolder() / c.stylesheet).string()) + " " +
                   ShellQuote((DataFolder() / "pages.xml").string());
        const CommandResult run = RunCommand(command);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Read("ours.out"), Read("theirs.out"));
        EXPECT_FALSE(Read("ours.out").empty());
    }
}

TEST_F(XslTransform, StringParametersArriveUnevaluatedAndNumbersAsNumbers)
{
    Write("params.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:param name="s"/><xsl:param name="n"/><xsl:param name="a"/>
  <xsl:template match="/">[<xsl:value-of select="$s"/>][<xsl:value-of select="$n * 2"/>][<xsl:value-of select="$a"/>]</xsl:template>
</xsl:stylesheet>)");
    CXslDoc xsl;
    xsl.Load(Wide("params.xsl"));
    xsl.RegisterNamespaces();
    xsl.SetParam(L"s", "first");
    xsl.SetParam(L"s", "It's \"both\" 1+1 & </x>"); // replaces the first value
    xsl.SetParamLong(L"n", -21);
    xsl.SetParamA(L"a", "count(//*)");
    EXPECT_EQ(xsl.GetParams().at("n").value, "-21");

    CXmlDoc doc;
    doc.LoadXML("<r/>");
    doc.TransformToFile(xsl, Wide("out.txt"));
    EXPECT_EQ(Read("out.txt"), "[It's \"both\" 1+1 & </x>][-42][count(//*)]");
}

TEST_F(XslTransform, TemplateNamespacesAndTheExsltRewrite)
{
    CXslDoc xsl;
    LoadStylesheet(xsl, "report-html.xsl");
    EXPECT_EQ(CXmlNode::FromDoc(xsl).GetValueOr(utfstring("/xsl:stylesheet/my:label"), "none"),
              "Pages as HTML");

    // A function called with the prefix exslt-xp resolves to the EXSLT
    // common function only after the rewrite.
    CXmlDoc doc;
    doc.LoadXML("<r/>");
    CXslDoc plain;
    plain.Load(Utf8ToOs((DataFolder() / "exslt-xp.xsl").string()));
    EXPECT_TRUE(Catch([&] { doc.TransformToFile(plain, Wide("plain.txt")); }).thrown);
    CXslDoc rewritten;
    LoadStylesheet(rewritten, "exslt-xp.xsl");
    doc.TransformToFile(rewritten, Wide("rewritten.txt"));
    EXPECT_EQ(Read("rewritten.txt"), "2");

    // An xsl:transform root is left alone.
    std::ifstream in(DataFolder() / "exslt-xp.xsl");
    std::string source((std::istreambuf_iterator<char>(in)), {});
    const std::string from = "xsl:stylesheet";
    for (size_t at; (at = source.find(from)) != std::string::npos;)
        source.replace(at, from.size(), "xsl:transform");
    Write("transform.xsl", source);
    CXslDoc transform;
    transform.Load(Wide("transform.xsl"));
    transform.RegisterNamespaces();
    EXPECT_TRUE(Catch([&] { doc.TransformToFile(transform, Wide("transform.txt")); }).thrown);
}

TEST_F(XslTransform, TransformingANodeLeavesTheSourceAlone)
{
    Write("names.xsl", R"X(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:value-of select="name(/*)"/>:<xsl:value-of select="count(//*)"/>:<xsl:value-of select="count(/*/..)"/></xsl:template>
</xsl:stylesheet>)X");
    CXslDoc xsl;
    xsl.Load(Wide("names.xsl"));
    xsl.RegisterNamespaces();
    CXmlDoc doc;
    doc.LoadXML("<root><a><b/><b/></a><c/></root>");
    utfstring before;
    doc.GetXml(before);

    doc.TransformToFile(xsl, Wide("node.txt"), doc.SelectSingleNode(L"/root/a"));
    EXPECT_EQ(Read("node.txt"), "a:3:1");
    doc.TransformToFile(xsl, Wide("whole.txt"));
    EXPECT_EQ(Read("whole.txt"), "root:5:1");
    utfstring after;
    doc.GetXml(after);
    EXPECT_EQ(after, before);
    // The stylesheet stays compiled and its document still answers queries.
    EXPECT_EQ(xsl.Compile(), xsl.Compile());
    EXPECT_FALSE(xsl.SelectSingleNode(L"/xsl:stylesheet/xsl:output").IsEmpty());
}

TEST_F(XslTransform, FailuresThrowAndLeaveTheOutputAlone)
{
    CXmlDoc doc;
    doc.LoadXML("<r/>");
    Write("out.txt", "previous");

    Write("broken.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:value-of select="1 +"/></xsl:template></xsl:stylesheet>)");
    CXslDoc broken;
    broken.Load(Wide("broken.xsl"));
    Thrown thrown = Catch([&] { doc.TransformToFile(broken, Wide("out.txt")); });
    EXPECT_TRUE(thrown.thrown);
    EXPECT_EQ(thrown.kind, KindOf<CXslTransformError>());
    EXPECT_NE(thrown.code, 0);

    Write("terminate.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">text<xsl:message terminate="yes">stop</xsl:message></xsl:template></xsl:stylesheet>)");
    CXslDoc terminate;
    terminate.Load(Wide("terminate.xsl"));
    thrown = Catch([&] { doc.TransformToFile(terminate, Wide("out.txt")); });
    EXPECT_EQ(thrown.kind, KindOf<CXslTransformError>());

    // A result that cannot be written, and one with no bytes at all.
    Write("empty.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/><xsl:template match="/"/></xsl:stylesheet>)");
    CXslDoc empty;
    empty.Load(Wide("empty.xsl"));
    thrown = Catch([&] { doc.TransformToFile(empty, Wide("out.txt")); });
    EXPECT_EQ(thrown.kind, KindOf<CWriteError>());
    Write("ok.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/><xsl:template match="/">ok</xsl:template></xsl:stylesheet>)");
    CXslDoc ok;
    ok.Load(Wide("ok.xsl"));
    thrown = Catch([&] { doc.TransformToFile(ok, Wide("missing/folder/out.txt")); });
    EXPECT_EQ(thrown.kind, KindOf<CWriteError>());
    EXPECT_EQ(thrown.code, ENOENT);

    EXPECT_EQ(Read("out.txt"), "previous");
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"broken.xsl", "empty.xsl", "ok.xsl", "out.txt", "terminate.xsl"}));
}

TEST_F(XslTransform, TemplatesCannotWriteFilesOrReachTheNetwork)
{
    ConnectionCounter server;
    ASSERT_NE(server.Port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/data.xml";
    const std::string header =
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:output method="text"/>)";
    struct Case
    {
        const char* what;
        std::string body;
        const wchar_t* message; // what the error says was tried
    };
    const Case cases[] = {
        {"an EXSLT document beside the output",
         R"(<xsl:template match="/">x<exsl:document href=")" + Narrow("evil.txt") +
             R"(" method="text">evil</exsl:document></xsl:template>)",
         L"The XSL template tried to write the file \""},
        {"an EXSLT document in a new folder",
         R"(<xsl:template match="/">x<exsl:document href=")" + Narrow("new/evil.txt") +
             R"(" method="text">evil</exsl:document></xsl:template>)",
         L"The XSL template tried to "},
        {"an EXSLT document with a relative address",
         R"(<xsl:template match="/">x<exsl:document href="evil.txt" method="text">evil</exsl:document></xsl:template>)",
         L"The XSL template tried to write the file \""},
        {"reading a document over the network",
         R"(<xsl:template match="/">x<xsl:value-of select="count(document(')" + url +
             R"X('))"/></xsl:template>)X",
         L"The XSL template tried to read from the network address \"http://127.0.0.1:"},
    };
    CXmlDoc doc;
    doc.LoadXML("<r/>");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Write("bad.xsl", header + c.body + "</xsl:stylesheet>");
        CXslDoc xsl;
        xsl.Load(Wide("bad.xsl"));
        xsl.RegisterNamespaces();
        const Thrown thrown = Catch([&] { doc.TransformToFile(xsl, Wide("out.txt")); });
        EXPECT_EQ(thrown.kind, KindOf<CXslAccessRefusedError>());
        EXPECT_EQ(thrown.code, EACCES);
        EXPECT_EQ(thrown.message.rfind(c.message, 0), 0u) << OsToUtf8(thrown.message);
        EXPECT_NE(thrown.message.find(L"nothing was written"), std::wstring::npos);
        EXPECT_EQ(Files(), std::vector<std::string>{"bad.xsl"});
        EXPECT_FALSE(fs::exists("evil.txt"));
    }

    // An import over the network is not fetched either.
    Write("import.xsl", R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href=")" + url +
                            R"("/><xsl:template match="/">x</xsl:template></xsl:stylesheet>)");
    CXslDoc import;
    import.Load(Wide("import.xsl"));
    const Thrown refusedImport = Catch([&] { doc.TransformToFile(import, Wide("out.txt")); });
    EXPECT_EQ(refusedImport.kind, KindOf<CXslAccessRefusedError>());
    EXPECT_EQ(refusedImport.code, EACCES);
    EXPECT_NE(refusedImport.message.find(L"read from the network address \"" + Utf8ToOs(url) + L"\""),
              std::wstring::npos)
        << OsToUtf8(refusedImport.message);
    EXPECT_FALSE(fs::exists(m_folder / "out.txt"));
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(XslTransform, TemplatesReadFilesOnlyInTheirOwnFolderAndTheResources)
{
    // Templates can come from other people: document() reaches what ships
    // beside the template and the program's resources, nothing else.
    Write("template/data.xml", "<d>beside</d>");
    Write("template/sub/deeper.xml", "<d>deeper</d>");
    Write("resources/shared.xml", "<d>resource</d>");
    Write("outside.xml", "<d>outside</d>");
    fs::create_symlink(m_folder / "outside.xml", m_folder / "template" / "link.xml");
    const OsString savedRoot = g_thePrefs.m_rootDir;
    g_thePrefs.m_rootDir = Wide("resources/");
    struct Case
    {
        const char* what;
        std::string address;
        const char* result; // nullptr: refused
    };
    const Case cases[] = {
        {"a file beside the template", "data.xml", "beside"},
        {"a file below the template", "sub/deeper.xml", "deeper"},
        {"a file in the resources folder", Narrow("resources/shared.xml"), "resource"},
        {"a file URL in the resources folder", "file://" + Narrow("resources/shared.xml"), "resource"},
        {"a system file", "/etc/hostname", nullptr},
        {"a system file as a file URL", "file:///etc/hostname", nullptr},
        {"a file above the template", "../outside.xml", nullptr},
        {"a link out of the template's folder", "link.xml", nullptr},
    };
    CXmlDoc doc;
    doc.LoadXML("<r/>");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Write("template/read.xsl",
              R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:value-of select="document(')" +
                  c.address + R"X(')"/></xsl:template></xsl:stylesheet>)X");
        CXslDoc xsl;
        xsl.Load(Wide("template/read.xsl"));
        xsl.RegisterNamespaces();
        fs::remove(m_folder / "out.txt");
        const Thrown thrown = Catch([&] { doc.TransformToFile(xsl, Wide("out.txt")); });
        if (c.result)
        {
            EXPECT_FALSE(thrown.thrown) << OsToUtf8(thrown.message);
            EXPECT_EQ(Read("out.txt"), c.result);
            continue;
        }
        EXPECT_EQ(thrown.kind, KindOf<CXslAccessRefusedError>());
        EXPECT_EQ(thrown.code, EACCES);
        EXPECT_EQ(thrown.message.rfind(L"The XSL template tried to read the file \"", 0), 0u)
            << OsToUtf8(thrown.message);
        EXPECT_FALSE(fs::exists(m_folder / "out.txt"));
    }
    g_thePrefs.m_rootDir = savedRoot;
}
