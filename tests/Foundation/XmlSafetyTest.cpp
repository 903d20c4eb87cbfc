// Documents from outside must not make the parser read other local files or
// reach the network: no external DTD, no external entities, no connections.
#include "Foundation/Error.h"
#include "Foundation/Text/TextConversion.h"
#include "Foundation/Xml/XmlDoc.h"
#include "Foundation/Xml/XmlLibraries.h"

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/parser.h>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A TCP listener on 127.0.0.1 that counts and drops every connection.
class CountingListener
{
public:
    CountingListener()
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
        m_thread = std::thread([this] { Run(); });
    }
    ~CountingListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            close(m_socket);
    }

    int Port() const { return m_port; }
    // Waits briefly for late arrivals, then gives the count.
    int Connections()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return m_connections;
    }

private:
    void Run()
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
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

class XmlSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitXmlLibraries();
        std::string pattern = (fs::temp_directory_path() / "quorv-xmlsafe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::ofstream(m_folder / "secret.txt") << "SECRET-FILE-CONTENT";
        std::ofstream(m_folder / "secret.dtd") << "<!ENTITY leak 'SECRET-DTD-CONTENT'>";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Loads the text from a file and from memory and as a fragment; returns
    // everything any of them made of it (nothing for a refused document).
    std::string LoadEveryWay(const std::string& xml)
    {
        std::ofstream(m_folder / "doc.xml") << xml;
        std::string seen;
        CXmlDoc doc;
        const auto attempt = [&](const std::function<void()>& load)
        {
            try
            {
                load();
                utfstring text;
                doc.GetXml(text);
                seen += text + CXmlNode::FromDoc(doc).GetValueOr(utfstring("string(/)"), "");
            }
            catch (CError* error)
            {
                CError::Release(error);
            }
        };
        attempt([&] { doc.LoadDoc(Utf8ToOs((m_folder / "doc.xml").string())); });
        attempt([&] { doc.LoadXML(xml); });
        attempt([&] { doc.LoadXMLW(Utf8ToOs(xml)); });
        attempt(
            [&]
            {
                doc.NewDoc();
                doc.AppendXml(CXmlNode::FromDoc(doc), xml);
            });
        return seen;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(XmlSafety, ExternalEntitiesAreNotExpanded)
{
    const std::string secret = "file://" + (m_folder / "secret.txt").string();
    const std::string seen = LoadEveryWay("<!DOCTYPE r [<!ENTITY ext SYSTEM '" + secret + "'>]><r>&ext;</r>");
    EXPECT_EQ(seen.find("SECRET"), std::string::npos) << seen;
    EXPECT_NE(seen.find("<r>"), std::string::npos) << "the document itself is read";

    const std::string relative = LoadEveryWay("<!DOCTYPE r [<!ENTITY ext SYSTEM 'secret.txt'>]><r>&ext;</r>");
    EXPECT_EQ(relative.find("SECRET"), std::string::npos) << relative;

    // Nor are external parameter entities or an external DTD read.
    const std::string parameter =
        LoadEveryWay("<!DOCTYPE r [<!ENTITY % p SYSTEM 'secret.dtd'> %p;]><r>&leak;</r>");
    EXPECT_EQ(parameter.find("SECRET"), std::string::npos) << parameter;
    const std::string dtd = LoadEveryWay("<!DOCTYPE r SYSTEM 'secret.dtd'><r>&leak;</r>");
    EXPECT_EQ(dtd.find("SECRET"), std::string::npos) << dtd;
}

TEST_F(XmlSafety, LibraryDefaultsDoNotOpenTheDoor)
{
    // Stylesheet code often switches these process defaults on; our loading
    // passes its own options and stays closed.
    const int substitute = xmlSubstituteEntitiesDefault(1);
    const int loadDtd = xmlLoadExtDtdDefaultValue;
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    const std::string secret = "file://" + (m_folder / "secret.txt").string();
    const std::string entity = LoadEveryWay("<!DOCTYPE r [<!ENTITY ext SYSTEM '" + secret + "'>]><r>&ext;</r>");
    const std::string dtd = LoadEveryWay("<!DOCTYPE r SYSTEM 'secret.dtd'><r>&leak;</r>");
    xmlSubstituteEntitiesDefault(substitute);
    xmlLoadExtDtdDefaultValue = loadDtd;
    EXPECT_EQ(entity.find("SECRET"), std::string::npos) << entity;
    EXPECT_EQ(dtd.find("SECRET"), std::string::npos) << dtd;
}

TEST_F(XmlSafety, NothingIsFetchedOverTheNetwork)
{
    CountingListener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(listener.Port());
    const std::string documents[] = {
        "<!DOCTYPE r SYSTEM '" + base + "/r.dtd'><r/>",
        "<!DOCTYPE r PUBLIC '-//Q//DTD R//EN' '" + base + "/r.dtd'><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY ext SYSTEM '" + base + "/e.xml'>]><r>&ext;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + base + "/p.dtd'> %p;]><r/>",
        "<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" + base + "/i.xml'/></r>",
    };
    for (const std::string& xml : documents)
        LoadEveryWay(xml);
    EXPECT_EQ(listener.Connections(), 0);
}

TEST_F(XmlSafety, TheChecksWouldSeeALeak)
{
    // libxml2 asked to load DTDs and substitute entities does read the file
    // and does connect, so the tests above would notice either.
    CountingListener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string secret = "file://" + (m_folder / "secret.txt").string();
    const std::string xml = "<!DOCTYPE r [<!ENTITY ext SYSTEM '" + secret + "'>]><r>&ext;</r>";
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(doc));
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "SECRET-FILE-CONTENT");
    xmlFree(text);
    xmlFreeDoc(doc);

    const std::string remote =
        "<!DOCTYPE r SYSTEM 'http://127.0.0.1:" + std::to_string(listener.Port()) + "/r.dtd'><r/>";
    xmlFreeDoc(xmlReadMemory(remote.data(), static_cast<int>(remote.size()), nullptr, nullptr,
                             XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    EXPECT_GE(listener.Connections(), 1);
}
