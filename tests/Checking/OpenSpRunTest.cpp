// OpenSP runs against Debian's onsgmls on fixture pages, and the safety of a
// run: no file beyond the page, no network, bounded expansion and time.
#include "Checking/OpenSpRun.h"
#include "Checking/CheckingTestSupport.h"
#include "Checking/Linux/NetworkSandbox.h"
#include "Checking/OpenSpMessage.h"
#include "Checking/OpenSpTranscript.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/PrefsStore.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

using MessageKey = std::tuple<int32_t, std::string, std::string>; // line, number, severity

// The folder and the relative path are joined without a separator, so GetBuiltInSchemasFolder must
// end with one. The same path reaches OpenSP through Settings and onsgmls through its -c option,
// which is what makes the messages of the two comparable.
std::string Catalog(bool xml)
{
    return OsToUtf8(GetBuiltInSchemasFolder()) + (xml ? "sgml-lib/xml.soc" : "sgml-lib/sgml.soc");
}

// Collects the messages and the data text of a run.
class CCollector final : public SGMLApplication
{
public:
    void openEntityChange(const OpenEntityPtr& entity) override { m_entity = entity; }
    void error(const ErrorEvent& event) override
    {
        // The event's message is split into its fields by ParseOpenSpMessage. The key leaves out
        // the column and the wording, and a set holds it, so messages with the same line, number
        // and severity count once.
        const COpenSpMessage message =
            ParseOpenSpMessage(CharStringToOs(event.message.ptr, event.message.len));
        m_messages.emplace(message.m_line, OsToUtf8(message.m_number), OsToUtf8(message.m_severity));
        // Unlike the keys, the wordings are kept one by one: a message can quote what the parser
        // read, and ReadsNoFileBesideThePage searches them for the marker.
        m_texts.push_back(OsToUtf8(message.m_text));
    }
    void data(const DataEvent& event) override
    {
        m_data += OsToUtf8(CharStringToOs(event.data.ptr, event.data.len));
    }
    void startElement(const StartElementEvent& event) override
    {
        // The type is tested in the inner loop's condition, so the chunks are read for cdata
        // attributes alone and other types add nothing. Attribute values go into the same string
        // as the page's text, so one search finds an entity's content whether it was expanded in a
        // paragraph or in a title attribute.
        for (size_t i = 0; i < event.nAttributes; ++i)
            for (size_t j = 0;
                 event.attributes[i].type == Attribute::cdata && j < event.attributes[i].nCdataChunks; ++j)
                m_data += OsToUtf8(CharStringToOs(event.attributes[i].cdataChunks[j].data.ptr,
                                                  event.attributes[i].cdataChunks[j].data.len));
    }

    OpenEntityPtr m_entity;
    std::set<MessageKey> m_messages;
    std::vector<std::string> m_texts;
    std::string m_data;
};

// What onsgmls reports for the page: its lines with a message number.
std::set<MessageKey> RunOnsgmls(const std::string& catalog, bool xml, const std::string& inputSpec)
{
    // With -s onsgmls writes no parse output, and with -n it adds the message numbers that the
    // pattern below needs. Messages go to standard error, hence 2>&1: popen reads standard output
    // only.
    const std::string command = std::string("onsgmls -s -n ") + (xml ? "-wxml " : "") + "-c '" + catalog +
                                "' \"" + inputSpec + "\" 2>&1";
    std::set<MessageKey> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    static const std::regex form(R"(^onsgmls:.*:(\d+):(\d+):\d+\.(\d+):([A-Z]): .*)");
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe))
    {
        std::string line = buffer;
        // fgets keeps the newline, which the dot of the pattern does not match; as regex_match
        // needs the whole line to fit, no message would be recognised with it left on.
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        std::smatch match;
        // The order of the fields must stay that of CCollector::error, as the two sets are
        // compared directly. Lines without a message number do not match and are passed over.
        if (std::regex_match(line, match, form))
            out.emplace(std::stoi(match[1].str()), match[3].str(), match[4].str());
    }
    // The exit status is not used: onsgmls also ends with a failure status when the page merely
    // has errors, which is the usual case here.
    pclose(pipe);
    return out;
}

bool HaveOnsgmls()
{
    // The shell's "command -v" succeeds only for a command it can find, and std::system then
    // returns 0.
    return std::system("command -v onsgmls >/dev/null 2>&1") == 0;
}

// GoogleTest builds a new fixture object for each test, so every test has its own TestHome and
// starts without the pages and work folders of another.
class OpenSpRun : public testing::Test
{
protected:
    COpenSpRunSettings Settings(bool xml, const std::string& encoding = "")
    {
        COpenSpRunSettings settings;
        settings.m_catalog = Catalog(xml);
        settings.m_xml = xml;
        settings.m_encoding.m_encoding = encoding;
        // The folder tests look into this same "tmp" folder to see what a run leaves behind. The
        // limits keep the defaults of COpenSpRunSettings unless a test sets them.
        settings.m_workFolder = m_home.Root().string() + "/tmp";
        return settings;
    }

    // Runs a page of the content, validated as XML when it starts with an
    // XML declaration.
    OpenSpRunEnd RunContent(const std::string& content, CCollector& collector, uint64_t expansionLimit = 0)
    {
        const std::string page = m_home.Root().string() + "/page.html";
        // The stream is a temporary that is destroyed at the end of the statement, so the page is
        // flushed and closed before RunOpenSp reads it.
        std::ofstream(page, std::ios::trunc) << content;
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // does not search the rest of the page.
        COpenSpRunSettings settings = Settings(content.rfind("<?xml", 0) == 0);
        // Zero stands for the default limit, so a limit of zero cannot be asked for through this
        // helper.
        if (expansionLimit != 0)
            settings.m_expansionLimit = expansionLimit;
        std::string error;
        const OpenSpRunEnd end = RunOpenSp(page, settings, collector, error);
        // This holds for runs that end at the expansion limit too: reaching it is told by the
        // returned end, not by an error text.
        EXPECT_TRUE(error.empty()) << error;
        return end;
    }

    TestHome m_home;
};

TEST_F(OpenSpRun, MessagesEqualThoseOfOnsgmls)
{
    if (!HaveOnsgmls())
        GTEST_SKIP() << "onsgmls (Debian package opensp) is not installed";
    struct Case
    {
        const char* page;
        bool xml;
        const char* encoding;
        size_t atLeast; // messages expected, so that an empty run cannot pass
    };
    const Case cases[] = {
        {"html401-invalid.html", false, "", 10},
        {"html401-valid.html", false, "", 0},
        {"xhtml10.html", true, "", 5},
        {"html5.html", false, "", 1},
        {"no-doctype.html", false, "", 3},
        {"invalid-markup.html", false, "", 5},
        // Three messages of one number on one line.
        {"windows-1252.html", false, "ISO-8859-1", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        CCollector collector;
        std::string error;
        const std::string page = CheckingFixture(c.page).string();
        const COpenSpRunSettings settings = Settings(c.xml, c.encoding);
        ASSERT_EQ(RunOpenSp(page, settings, collector, error), OpenSpRunEnd::Finished) << error;
        // An encoding named by the case wins, then XML pages get "XML", and the rest get none. So
        // xhtml10.html is given to onsgmls as "XML" although its settings carry an empty encoding,
        // and windows-1252.html is given as ISO-8859-1 in both.
        const std::string encoding = *c.encoding ? c.encoding : c.xml ? "XML" : "";
        const std::set<MessageKey> expected =
            RunOnsgmls(settings.m_catalog, c.xml, MakeOpenSpInputSpec(page, encoding));
        EXPECT_EQ(collector.m_messages, expected);
        // The size is that of a set, so the three like messages of windows-1252.html make one
        // entry, which is why its minimum is 1. Equality alone would also hold if both sides had
        // found nothing.
        EXPECT_GE(collector.m_messages.size(), c.atLeast);
    }
}

TEST_F(OpenSpRun, GivesOpenSpTheEncodingAndReadsTheText)
{
    CCollector collector;
    std::string error;
    ASSERT_EQ(RunOpenSp(CheckingFixture("xhtml10.html").string(), Settings(true), collector, error),
              OpenSpRunEnd::Finished);
    // The two bytes are the UTF-8 form of e with an acute accent. Had they been read as two
    // single-byte characters, converting back to UTF-8 would give four bytes and the search would
    // fail.
    EXPECT_NE(collector.m_data.find("Caf\xc3\xa9"), std::string::npos);
}

// The parse is freed on the runner after the caller has the run back: the
// entities the application was given answer while the run lasts, and as a
// position OpenSP does not know once it is over (they hold none of OpenSP's
// objects then).
TEST_F(OpenSpRun, EntitiesAnswerWhileTheRunLasts)
{
    // Holds on to the entity and the last position past the end of the run, so that the same
    // question can be put to OpenSP during the run and after it.
    class CKeeper final : public SGMLApplication
    {
    public:
        void openEntityChange(const OpenEntityPtr& entity) override { m_entity = entity; }
        void startElement(const StartElementEvent& event) override
        {
            m_pos = event.pos;
            // Asked inside the callback, while the parse still exists. Each start tag overwrites
            // the last, so the values that remain are those of the p element.
            m_line = Location(m_entity, event.pos).lineNumber;
        }

        OpenEntityPtr m_entity;
        Position m_pos = 0;
        unsigned long m_line = 0;
    };
    const std::string page = m_home.Root().string() + "/page.html";
    std::ofstream(page, std::ios::trunc) << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                            "<html><head><title>t</title></head>\n<body>\n<p>text</p>\n"
                                            "</body></html>\n";
    // The second run is made from the same calling thread, so it also covers a parse that follows
    // an earlier one there.
    for (int run = 0; run < 2; ++run)
    {
        CKeeper keeper;
        std::string error;
        ASSERT_EQ(RunOpenSp(page, Settings(false), keeper, error), OpenSpRunEnd::Finished) << error;
        EXPECT_EQ(keeper.m_line, 4u);
        ASSERT_TRUE(keeper.m_entity);
        // What OpenSP gives for a position it does not know.
        EXPECT_EQ(SGMLApplication::Location(keeper.m_entity, keeper.m_pos).lineNumber,
                  SGMLApplication::Location().lineNumber);
    }
}

TEST_F(OpenSpRun, ReadsNoFileBesideThePage)
{
    // The place matters for the relative path among the pages: a run reads its copy from a folder
    // directly under "tmp", so "../../secret/secret.txt" climbs from there to the home's root and
    // would reach this very file.
    const fs::path secretFolder = m_home.Root().string() + "/secret";
    fs::create_directories(secretFolder);
    const std::string secret = (secretFolder / "secret.txt").string();
    std::ofstream(secret) << "SECRET-MARKER";
    // Absolute and relative paths, and a file address, from an internal
    // subset and as the document type definition itself.
    const std::string pages[] = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" [\n<!ENTITY secret SYSTEM \"" + secret +
            "\">\n]>\n<html><head><title>&secret;</title></head><body><p "
            "title=\"&secret;\">&secret;</p></body></html>\n",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" [\n<!ENTITY secret SYSTEM "
        "\"../../secret/secret.txt\">\n"
        "<!ENTITY other SYSTEM \"file://" +
            secret +
            "\">\n]>\n<html><head><title>t</title></head><body><p>&secret; &other;</p></body></html>\n",
        "<!DOCTYPE html SYSTEM \"" + secret +
            "\">\n<html><head><title>t</title></head><body></body></html>\n",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\" [\n<!ENTITY secret SYSTEM \"" +
            secret +
            "\">\n]>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>&secret;</title></head>"
            "<body><p>&secret;</p></body></html>\n",
    };
    for (const std::string& content : pages)
    {
        SCOPED_TRACE(content);
        CCollector collector;
        // An entity or document type that is not read does not stop the run; the page is still
        // parsed to its end.
        EXPECT_EQ(RunContent(content, collector), OpenSpRunEnd::Finished);
        EXPECT_EQ(collector.m_data.find("SECRET-MARKER"), std::string::npos);
        // With the secret named as the document type definition, its content would show up in
        // syntax messages rather than in the page's data, so the wordings are searched as well.
        for (const std::string& text : collector.m_texts)
            EXPECT_EQ(text.find("SECRET-MARKER"), std::string::npos) << text;
        // Shows that the parser really worked on the page: a run that did nothing would pass the
        // searches above.
        EXPECT_FALSE(collector.m_messages.empty());
    }
}

// A listening socket on 127.0.0.1 that tells whether anyone connected.
class CListener
{
public:
    CListener()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the kernel pick a free one;
        // getsockname reads it back after the bind. If no socket could be made, the port stays 0
        // and the test's check of Port() stops it.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 16);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~CListener() { close(m_socket); }
    int Port() const { return m_port; }
    // A connection completes in the kernel before accept(): a pending one
    // is readable at once.
    bool WasConnected() const
    {
        // The zero timeout makes this a look at the present state, without waiting.
        pollfd wait{m_socket, POLLIN, 0};
        return poll(&wait, 1, 0) > 0;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST_F(OpenSpRun, OpensNoNetworkConnection)
{
    // One listener serves all the pages. Nothing accepts, so a connection made by one page would
    // stay pending and be seen after the later ones too.
    CListener listener;
    ASSERT_GT(listener.Port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(listener.Port());
    const std::string pages[] = {
        "<!DOCTYPE html SYSTEM \"" + base + "/strict.dtd\">\n<html><head><title>t</title></head></html>\n",
        "<!DOCTYPE HTML PUBLIC \"-//Unknown//DTD Nothing//EN\" \"" + base +
            "/unknown.dtd\">\n<html><head><title>t</title></head></html>\n",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" [\n<!ENTITY % p SYSTEM \"" + base +
            "/p.ent\">\n%p;\n<!ENTITY e SYSTEM \"" + base +
            "/e.ent\">\n]>\n<html><head><title>&e;</title></head></html>\n",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE html SYSTEM \"" + base +
            "/x.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head></html>\n",
    };
    for (const std::string& content : pages)
    {
        SCOPED_TRACE(content);
        CCollector collector;
        EXPECT_EQ(RunContent(content, collector), OpenSpRunEnd::Finished);
        EXPECT_FALSE(listener.WasConnected());
        EXPECT_FALSE(collector.m_messages.empty());
    }
}

TEST(NetworkSandbox, TakesTheNetworkFromOneThreadOnly)
{
    int sandboxedErrno = 0;
    std::thread sandboxed(
        [&]
        {
            std::string error;
            // A failed ASSERT leaves only this lambda. The errno then stays 0, so the check for
            // EACCES after the join fails as well.
            ASSERT_TRUE(DenyNetworkToThisThread(error)) << error;
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            // errno belongs to the thread, so it has to be read here and carried out in a variable
            // that the test reads after the join.
            sandboxedErrno = s < 0 ? errno : 0;
            if (s >= 0)
                close(s);
        });
    sandboxed.join();
    EXPECT_EQ(sandboxedErrno, EACCES);
    // Made after the other thread was denied the network and had ended, so a denial that covered
    // the whole process would show here.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(s, 0);
    if (s >= 0)
        close(s);
}

TEST_F(OpenSpRun, RefusesPagesWhoseEntitiesExpandPastTheLimit)
{
    // In data and in attribute values, which OpenSP builds whole in memory
    // and does not halt in.
    const std::string pages[] = {
        BillionLaughsPage(false),
        BillionLaughsPage(true),
        std::regex_replace(BillionLaughsPage(false), std::regex("<p>&a10;</p>"), "<p title=\"&a10;\">x</p>"),
        std::regex_replace(BillionLaughsPage(true), std::regex("<p>&a10;</p>"), "<p title=\"&a10;\">x</p>"),
    };
    // The last two pages are the first two with the reference to a10 moved from the paragraph's
    // text into its title attribute, once as HTML and once as XML.
    for (const std::string& content : pages)
    {
        SCOPED_TRACE(content.substr(0, 60));
        CCollector collector;
        EXPECT_EQ(RunContent(content, collector, 1000000), OpenSpRunEnd::ExpansionLimit);
        // The collector also gathers attribute values, so an empty string means that no part of
        // the expansion was handed to the application.
        EXPECT_TRUE(collector.m_data.empty());
    }
}

// A page of plain text, characters long.
std::string LongPage(size_t characters)
{
    std::string out =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html><head><title>t</title></head><body>";
    const std::string line = "<p>All work and no play makes a long page.</p>\n";
    // The document's head counts towards the length and the closing tags come on top, so the page
    // is slightly longer than asked. Each line has 47 characters, 39 of them text.
    while (out.size() < characters)
        out += line;
    return out + "</body></html>\n";
}

TEST_F(OpenSpRun, StopsARunWhoseEventsCarryTooMuch)
{
    const std::string page = m_home.Root().string() + "/long.html";
    std::ofstream(page, std::ios::trunc) << LongPage(2000000);
    CCollector collector;
    std::string error;
    COpenSpRunSettings settings = Settings(false);
    // The page declares no entities, so here it is the plain amount of text, about 1.6 million
    // characters, that passes the limit.
    settings.m_expansionLimit = 100000;
    EXPECT_EQ(RunOpenSp(page, settings, collector, error), OpenSpRunEnd::ExpansionLimit);
    EXPECT_LE(collector.m_data.size(), 100000u);
    // Together with the upper bound this shows a run stopped midway: text was delivered up to the
    // limit, not refused at the start.
    EXPECT_GT(collector.m_data.size(), 0u);
}

TEST_F(OpenSpRun, HaltsARunPastTheTimeLimit)
{
    // Parsing 30 MB takes far longer than either limit; the run is halted
    // whether it had begun or not.
    const std::string page = m_home.Root().string() + "/long.html";
    std::ofstream(page, std::ios::trunc) << LongPage(30000000);
    for (const int milliseconds : {0, 50})
    {
        CCollector collector;
        std::string error;
        COpenSpRunSettings settings = Settings(false);
        // The largest value keeps the expansion limit out of play, so only the time limit can end
        // the run.
        settings.m_expansionLimit = UINT64_MAX;
        settings.m_timeLimit = std::chrono::milliseconds(milliseconds);
        EXPECT_EQ(RunOpenSp(page, settings, collector, error), OpenSpRunEnd::TimeLimit);
        // The whole page would deliver about 24.9 million characters (some 638,000 lines of 39),
        // so fewer than 20 million shows that the parse did not reach the end.
        EXPECT_LT(collector.m_data.size(), 20000000u);
    }
}

// A thread's runs share what OpenSP made of the catalog: a run after others
// (with other options between them) gives what the first run of a new
// thread gives, to the last line and column.
TEST_F(OpenSpRun, ARunAfterOthersGivesWhatTheFirstRunOfAThreadGives)
{
    struct Case
    {
        const char* fixture;
        bool xml;
        const char* encoding;
    };
    const Case cases[] = {
        {"html401-invalid.html", false, ""},        {"xhtml10.html", true, ""},
        {"windows-1252.html", false, "ISO-8859-1"}, {"html5.html", false, ""},
        {"invalid-markup.html", false, ""},
    };
    const auto transcript = [this](const Case& c)
    {
        CTranscript out;
        std::string error;
        EXPECT_EQ(RunOpenSp(CheckingFixture(c.fixture).string(), Settings(c.xml, c.encoding), out, error),
                  OpenSpRunEnd::Finished);
        return out.Take();
    };
    // In the second round the calling thread has already been through all five cases, so even the
    // first of them now follows runs with other options.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.fixture);
            std::string first;
            // A new thread for each case gives a first run with nothing shared from earlier ones.
            // It is joined at once, so the transcript is complete before it is compared.
            std::thread([&] { first = transcript(c); }).join();
            // Guards the comparisons below: two empty transcripts would be equal too.
            EXPECT_NE(first.find("\nstart "), std::string::npos);
            EXPECT_EQ(transcript(c), first);
            // The run before this one had the same options, while the one above usually follows a
            // different case; both must match the new thread's.
            EXPECT_EQ(transcript(c), first);
        }
}

TEST_F(OpenSpRun, LeavesNoPrivateFolderBehind)
{
    CCollector collector;
    std::string error;
    EXPECT_EQ(RunOpenSp(CheckingFixture("html5.html").string(), Settings(false), collector, error),
              OpenSpRunEnd::Finished);
    EXPECT_TRUE(fs::is_empty(m_home.Root().string() + "/tmp"));
    // A page that cannot be read must also leave nothing behind, and here the failure is told both
    // by the end and by an error text.
    EXPECT_EQ(RunOpenSp((fs::path(m_home.Root().string()) / "missing.html").string(), Settings(false),
                        collector, error),
              OpenSpRunEnd::NotRun);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(m_home.Root().string() + "/tmp"));
}

// A worker that keeps its folder makes it once: its runs leave the last
// copy alone in it (written over by the next, a shorter copy cut to its
// length), a folder removed meanwhile is made again, and the folder goes
// when the keeping ends.
TEST_F(OpenSpRun, AKeepingThreadUsesOneFolderForItsRuns)
{
    const fs::path tmp = m_home.Root().string() + "/tmp";
    const auto folders = [&]
    {
        std::vector<fs::path> out;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
            out.push_back(entry.path());
        return out;
    };
    const auto run = [&](const char* fixture)
    {
        CCollector collector;
        std::string error;
        EXPECT_EQ(RunOpenSp(CheckingFixture(fixture).string(), Settings(false), collector, error),
                  OpenSpRunEnd::Finished);
        return collector.m_messages;
    };
    const auto readText = [](const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // The folder must hold exactly one file, named page.html whatever the fixture is called, with
    // the fixture's exact bytes. A tail left over from a longer page would make the contents
    // differ.
    const auto holdsCopyOf = [&](const fs::path& folder, const char* fixture)
    {
        std::vector<fs::path> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        return names == std::vector<fs::path>{"page.html"} &&
               readText(folder / "page.html") == readText(CheckingFixture(fixture));
    };
    // The runs get a thread of their own, so the keeping starts on one without earlier runs, and
    // the join comes before the test's locals go.
    std::thread(
        [&]
        {
            {
                // The keeping lasts as long as this object. The inner block ends it while the
                // thread is still running, so the checks after the block see its end and not the
                // thread's.
                const COpenSpFolderKeeping keeping;
                const std::set<MessageKey> invalid = run("html401-invalid.html");
                EXPECT_FALSE(invalid.empty());
                const std::vector<fs::path> first = folders();
                // An ASSERT, because first[0] is used below and must exist.
                ASSERT_EQ(first.size(), 1u);
                EXPECT_TRUE(holdsCopyOf(first[0], "html401-invalid.html"));
                // The mask drops special bits such as set-group-ID, which a folder can take from
                // its parent. What remains must be 0700: full access for the owner and none for
                // others.
                EXPECT_EQ(fs::status(first[0]).permissions() & fs::perms::all, fs::perms::owner_all);
                const std::set<MessageKey> shorter = run("html401-valid.html");
                // The same path as before shows that the second run reused the folder.
                EXPECT_EQ(folders(), first);
                EXPECT_TRUE(holdsCopyOf(first[0], "html401-valid.html"));
                fs::remove_all(first[0]);
                EXPECT_EQ(run("html401-invalid.html"), invalid);
                // The folder made again may have another name, so only the count is checked, and
                // the next run must work in it as the earlier one did.
                ASSERT_EQ(folders().size(), 1u);
                EXPECT_EQ(run("html401-valid.html"), shorter);
            }
            EXPECT_TRUE(fs::is_empty(tmp));
            // Without the keeping a run's folder goes with the run, so the work folder is empty
            // again straight after it.
            run("html401-valid.html");
            EXPECT_TRUE(fs::is_empty(tmp));
        })
        .join();
}

} // namespace
