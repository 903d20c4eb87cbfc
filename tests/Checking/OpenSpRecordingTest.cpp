// A recorded OpenSP run replayed gives the application what the run itself
// gave: every event with its texts, the line and column of every position a
// handler reads, the column map and the end. And the runs made ahead are
// taken only for the very inputs they were made for.
#include "Checking/OpenSpRecording.h"
#include "Checking/CheckingTestSupport.h"
#include "Checking/Linux/OpenSpForkRun.h"
#include "Checking/OpenSpMessage.h"
#include "Checking/OpenSpRun.h"
#include "Checking/OpenSpRunAhead.h"
#include "Checking/OpenSpTranscript.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/PrefsStore.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// googletest makes a new fixture object for each test, so no pages or work folders are carried
// from one test to the next. The helpers are const and hand out fresh settings, which a test may
// change freely before a run.
class OpenSpRecording : public testing::Test
{
protected:
    // Two calls with the same flag give equal settings, which the tests of runs made ahead depend
    // on. Limits and encoding keep the defaults of COpenSpRunSettings unless the test sets them.
    COpenSpRunSettings Settings(bool xml) const
    {
        COpenSpRunSettings settings;
        // The relative path is appended without a separator, so the schemas folder has to end with
        // one.
        settings.m_catalog =
            OsToUtf8(GetBuiltInSchemasFolder()) + (xml ? "sgml-lib/xml.soc" : "sgml-lib/sgml.soc");
        settings.m_xml = xml;
        settings.m_workFolder = m_home.Root().string() + "/tmp";
        // An existing folder is no error here, so a test may ask for settings more than once.
        fs::create_directories(settings.m_workFolder);
        return settings;
    }

    // Binary mode keeps CR LF and bytes above 127 as the test gives them. An earlier page of the
    // same name is replaced, and the temporary stream is closed at the end of its statement, so
    // the file is complete when the path is returned.
    std::string WritePage(const std::string& name, const std::string& content) const
    {
        const std::string path = (m_home.Root() / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }

    TestHome m_home;
};

// Each page is run live into a transcript, which is the reference, then recorded and replayed,
// replayed again from the recording's bytes, and at last offered to the OpenSP server. All ways
// must agree in events, end and columns.
TEST_F(OpenSpRecording, AReplayGivesTheEventsPlacesColumnsAndEndOfTheRun)
{
    struct Case
    {
        const char* name;
        // Told apart by a "<": a text that has one is written to a file, any other is looked up as
        // a fixture.
        std::string page; // a fixture's name, or the page's text
        bool xml;
        const char* encoding;
        const char* convertFrom;
        const char* prefix;
        // Zero stands for the default limit of the settings, not for a limit of nothing.
        uint64_t expansionLimit;
        OpenSpRunEnd end;
        // Whether the server is expected to make the run. It is false for pages whose prolog gives
        // no place to fork, such as one with "<!DOCTYPE html>" alone or with declarations in
        // brackets.
        bool served = false;
    };
    const Case cases[] = {
        {"HTML 4.01 with errors", "html401-invalid.html", false, "", "", "", 0, OpenSpRunEnd::Finished, true},
        {"HTML 4.01 valid", "html401-valid.html", false, "", "", "", 0, OpenSpRunEnd::Finished, true},
        {"XHTML 1.0", "xhtml10.html", true, "", "", "", 0, OpenSpRunEnd::Finished, true},
        {"HTML5", "html5.html", false, "", "", "", 0, OpenSpRunEnd::Finished},
        {"no DOCTYPE", "no-doctype.html", false, "", "", "", 0, OpenSpRunEnd::Finished},
        {"invalid markup", "invalid-markup.html", false, "", "", "", 0, OpenSpRunEnd::Finished, true},
        {"Windows-1252 read as Latin-1", "windows-1252.html", false, "ISO-8859-1", "", "", 0,
         OpenSpRunEnd::Finished, true},
        {"Windows-1252 converted", "windows-1252.html", false, "UTF-8", "WINDOWS-1252", "", 0,
         OpenSpRunEnd::Finished, true},
        {"srcdoc markup with the implied declaration and references spelled out",
         "<p title=\"a&amp;b\">x&eacute;y&#233;<br>z<img src=a.png></p><!-- c --><?xml-stylesheet "
         "x?>\n<p>&nbsp;",
         false, "", "", "<!DOCTYPE html>", 0, OpenSpRunEnd::Finished},
        {"entities, comments, processing instructions, EMPTY elements",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
         "\"http://www.w3.org/TR/html4/loose.dtd\" [\n<!ENTITY me \"<b>bold</b>&amp;\">\n]>\n"
         "<html><head><title>t</title><?php echo 1 ?></head>\n<body>\n<!-- one -- -- two -->"
         "<p>&me; &copy; &#x263A;<br>\n<img src=\"a.png\" alt=\"x&lt;y\" ismap><input disabled>"
         "<hr noshade></p>\n<table><tr><td>1</table></body></html>\n",
         false, "", "", "", 0, OpenSpRunEnd::Finished},
        {"an attribute name past the short texts, the same tags again and again",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" [\n<!ELEMENT x - - (#PCDATA)>\n"
         "<!ATTLIST x aVeryLongAttributeNameThatGoesOnAndOnAndOn CDATA #IMPLIED b CDATA #IMPLIED>\n]>\n"
         "<title>t</title><p><x b=1>one</x><x>two</x>\n<x "
         "aVeryLongAttributeNameThatGoesOnAndOnAndOn=2>three</x>"
         "<p class=a>four<p class=a>five<br><br>\n<p>six",
         false, "", "", "", 0, OpenSpRunEnd::Finished},
        // Read as UTF-8, OpenSP gives data a character an event (joined on
        // their lines before an application has them): the places of a
        // line's characters come from those of its ends.
        {"a character an event: references, CR LF, tabs and entities across lines",
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" [\n<!ENTITY two \"one\nline &amp; more\">\n]>"
         "\r\n<title>t&eacute;&#233;</title>\r\n<p>caf\xc3\xa9 a&amp;b&#10;c&#x41;\td&nbsp;e &two; "
         "f&two;g\r\n"
         "<p title=\"x&#10;y\">long line long line long line long line long line long line &copy z</p>\r\n"
         "<p>\r\n\r\n\tlast &bogus; line",
         false, "UTF-8", "", "", 0, OpenSpRunEnd::Finished},
        {"stopped by the expansion limit part way", "html401-invalid.html", false, "", "", "", 300,
         OpenSpRunEnd::ExpansionLimit, true},
        {"expansion past the limit: not parsed", BillionLaughsPage(false), false, "", "", "", 0,
         OpenSpRunEnd::ExpansionLimit},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool fixture = c.page.find('<') == std::string::npos;
        const std::string path = fixture ? CheckingFixture(c.page).string() : WritePage("page.html", c.page);
        COpenSpRunSettings settings = Settings(c.xml);
        settings.m_encoding.m_encoding = c.encoding;
        settings.m_encoding.m_convertFrom = c.convertFrom;
        settings.m_prefix = c.prefix;
        if (c.expansionLimit != 0)
            settings.m_expansionLimit = c.expansionLimit;

        // The reference run, sent straight to the transcript with no recorder between.
        CTranscript live;
        CColumnMap liveColumns;
        std::string liveError;
        const OpenSpRunEnd liveEnd = RunOpenSp(path, settings, live, liveColumns, liveError);
        EXPECT_EQ(liveEnd, c.end);

        // The second run has its own column map and error text, so that nothing left by the live
        // run can make the comparison succeed.
        COpenSpRecorder recorder;
        CColumnMap recordedColumns;
        std::string recordedError;
        const OpenSpRunEnd recordedEnd = RunOpenSp(path, settings, recorder, recordedColumns, recordedError);
        // The end, the error text and the columns are results of RunOpenSp and not events, so they
        // are handed to the recorder here to become part of the recording.
        const std::unique_ptr<COpenSpRecording> recording =
            recorder.Take(recordedEnd, recordedError, recordedColumns);

        CTranscript replayed;
        // The replay returns the end of the recorded run, so a run stopped by the expansion limit
        // reports that limit again although nothing is parsed.
        EXPECT_EQ(recording->Replay(replayed, settings.m_timeLimit), liveEnd);
        // Taken once and kept, since the later replays are compared with the same text.
        const std::string expected = live.Take();
        EXPECT_EQ(replayed.Take(), expected);
        EXPECT_EQ(recording->m_columns, liveColumns);
        EXPECT_EQ(recording->m_error, liveError);
        // An empty transcript would prove nothing.
        if (c.end == OpenSpRunEnd::Finished)
            EXPECT_NE(expected.find("\nstart "), std::string::npos);

        // The recording handed over as bytes.
        const std::unique_ptr<COpenSpRecording> copied = COpenSpRecording::FromBytes(recording->ToBytes());
        // Ends the test on a null result, which the next lines would dereference.
        ASSERT_TRUE(copied);
        CTranscript copiedReplay;
        EXPECT_EQ(copied->Replay(copiedReplay, settings.m_timeLimit), liveEnd);
        EXPECT_EQ(copiedReplay.Take(), expected);

        // The run made by a run worker's OpenSP server, for the pages whose
        // prolog it can fork after.
        std::unique_ptr<COpenSpRecording> served;
        // Never set in this test, so a missing served recording means that the server did not take
        // the page.
        const std::atomic<bool> stop{false};
        // RunOpenSp calls this with the copy it would parse. An end returned means the parse has
        // been made here; nullopt makes RunOpenSp parse the copy itself and send the events to its
        // application.
        const OpenSpCopyParse inServer = [&](const std::string& copyPath,
                                             std::string_view copy) -> std::optional<OpenSpRunEnd>
        {
            // Kept outside the lambda, because only the end goes back through RunOpenSp and the
            // recording is replayed further down.
            served = RecordOpenSpInServer(copyPath, copy, settings, stop);
            return served ? std::optional<OpenSpRunEnd>(served->m_end) : std::nullopt;
        };
        CTranscript notServed;
        CColumnMap servedColumns;
        std::string servedError;
        const OpenSpRunEnd servedEnd =
            RunOpenSp(path, settings, notServed, servedColumns, servedError, nullptr, nullptr, &inServer);
        // The end and the columns must be those of the live run whichever side made the parse.
        EXPECT_EQ(servedEnd, liveEnd);
        EXPECT_EQ(servedColumns, liveColumns);
        // Without this, a page the server stopped taking would pass unnoticed, as the ordinary run
        // gives the same events.
        EXPECT_EQ(served != nullptr, c.served);
        if (served)
        {
            CTranscript servedReplay;
            EXPECT_EQ(served->Replay(servedReplay, settings.m_timeLimit), liveEnd);
            EXPECT_EQ(servedReplay.Take(), expected);
            // A served run must send nothing to the application by itself: the events come from
            // the replay, and would otherwise arrive twice.
            EXPECT_EQ(notServed.Take(), "");
        }
        else
            EXPECT_EQ(notServed.Take(), expected);
    }
}

// FromBytes accepts a recording whole or not at all. The damage tried is an empty text, two cuts,
// a changed bit, an added byte, and a short text followed by bytes of 0xff.
TEST_F(OpenSpRecording, BytesThatAreNotARecordingWholeGiveNone)
{
    COpenSpRecorder recorder;
    CColumnMap columns;
    std::string error;
    const OpenSpRunEnd end = RunOpenSp(CheckingFixture("html401-invalid.html").string(), Settings(false),
                                       recorder, columns, error);
    const std::string bytes = recorder.Take(end, error, columns)->ToBytes();
    // Shows that the undamaged bytes are accepted, so the refusals below are due to the damage.
    ASSERT_TRUE(COpenSpRecording::FromBytes(bytes));
    std::string flipped = bytes;
    // Changes a single bit and keeps the length, so a check of the size alone would not notice it.
    flipped[bytes.size() / 2] ^= 1;
    // The size printed on a failure tells which of the damaged texts was accepted.
    for (const std::string& damaged :
         {std::string(), bytes.substr(0, bytes.size() - 1), bytes.substr(0, bytes.size() / 2), flipped,
          bytes + "x", "QVSPREC1" + std::string(64, '\xff')})
        EXPECT_FALSE(COpenSpRecording::FromBytes(damaged)) << damaged.size();
}

// A run refused because of its stop flag must leave the server able to work. The copy is first
// caught from RunOpenSp, then given to the server three times: once stopped, twice not.
TEST_F(OpenSpRecording, AServerRunStoppedGivesNoneAndTheNextRunIsServedAgain)
{
    // The copy as RunOpenSp writes it, handed to the server by hand.
    const COpenSpRunSettings settings = Settings(false);
    std::string copy;
    std::string copyPath;
    // Notes the copy and claims a finished parse, so RunOpenSp returns Finished without any parse
    // being made.
    const OpenSpCopyParse keep = [&](const std::string& path,
                                     std::string_view bytes) -> std::optional<OpenSpRunEnd>
    {
        copyPath = path;
        // Copies the bytes out of the view, which need not be valid once this call has returned.
        copy = bytes;
        return OpenSpRunEnd::Finished;
    };
    // Lives until the end of the test, since copyPath is still used after the RunOpenSp that wrote
    // the copy has returned.
    const COpenSpFolderKeeping keeping;
    CTranscript unused;
    CColumnMap columns;
    std::string error;
    ASSERT_EQ(RunOpenSp(CheckingFixture("html401-invalid.html").string(), settings, unused, columns, error,
                        nullptr, nullptr, &keep),
              OpenSpRunEnd::Finished);

    // Set before the call, so the result does not depend on how fast the server is.
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(RecordOpenSpInServer(copyPath, copy, settings, stopped));
    const std::atomic<bool> going{false};
    // The first round shows that the server works after a stopped run, the second that it does so
    // after a served one.
    for (int run = 0; run < 2; ++run)
    {
        const std::unique_ptr<COpenSpRecording> served =
            RecordOpenSpInServer(copyPath, copy, settings, going);
        ASSERT_TRUE(served) << run;
        CTranscript replayed;
        EXPECT_EQ(served->Replay(replayed, settings.m_timeLimit), OpenSpRunEnd::Finished);
        // A message this page is known to give proves that the served run parsed it and did not
        // just report its end.
        EXPECT_NE(replayed.Take().find("there is no attribute"), std::string::npos);
    }
}

// The result is an offset into the copy, or 0 where there is no place to fork. In the first row
// the declaration takes 44 bytes and the line feed after it is counted too, so "<html>" starts at
// 45. In the row with the byte order mark, its 3 bytes, a space, 50 bytes of declaration and CR,
// LF and tab make 57.
TEST(OpenSpForkProlog, EndsAfterADoctypeWithAnExternalIdentifierAndTheSpaceBeforeTheNextMarkup)
{
    // Nothing stands between the declaration and "<html>", so the expected end is the size less
    // the 6 characters of that tag.
    const std::string xhtml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC "
                              "\"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"x.dtd\"><html>";
    const struct
    {
        std::string copy;
        // Counted from the first byte of the copy, a byte order mark included. Zero also covers a
        // prolog with no markup after it, one that is cut off, one followed by text and one with a
        // very long identifier.
        size_t end;
    } cases[] = {
        {"<!DOCTYPE html SYSTEM \"about:legacy-compat\">\n<html>", 45},
        {"<!DOCTYPE html>\n<html>", 0},
        {"<!DOCTYPE html \"PUBLIC\">\n<html>", 0},
        {"\xEF\xBB\xBF <!doctype HTML PUBLIC '-//W3C//DTD HTML 4.01//EN'>\r\n\t<!-- c --><p>", 57},
        {xhtml, xhtml.size() - 6},
        {"<!DOCTYPE x SYSTEM \"a>b\"><x>", 25},
        {"<!DOCTYPE x [ <!ENTITY e \"f\"> ]><x>", 0},
        {"<!-- c --><!DOCTYPE html><html>", 0},
        {"<html><body>", 0},
        {"<!DOCTYPE html>\n", 0},
        {"<!DOCTYPE html", 0},
        {"<!DOCTYPE html>text<p>", 0},
        {"<?xml version=\"1.0\"<!DOCTYPE html><html>", 0},
        {"<!DOCTYPE x SYSTEM \"" + std::string(20000, 'a') + "\"><x>", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindOpenSpForkProlog(c.copy), c.end) << c.copy;
}

// A limit of -1 ms has passed before the replay begins, so the result does not depend on the
// machine's speed.
TEST_F(OpenSpRecording, AReplayPastTheTimeLimitStops)
{
    const std::string path = CheckingFixture("html401-invalid.html").string();
    const COpenSpRunSettings settings = Settings(false);
    COpenSpRecorder recorder;
    CColumnMap columns;
    std::string error;
    const OpenSpRunEnd end = RunOpenSp(path, settings, recorder, columns, error);
    // The recorded end has to be Finished, or the TimeLimit expected below could come from the
    // recording and not from the replay.
    ASSERT_EQ(end, OpenSpRunEnd::Finished);
    const auto recording = recorder.Take(end, error, columns);
    CTranscript replayed;
    EXPECT_EQ(recording->Replay(replayed, std::chrono::milliseconds(-1)), OpenSpRunEnd::TimeLimit);
}

// Cancelling before the run makes the outcome certain: the recorder keeps no event, whatever the
// parser still sends.
TEST_F(OpenSpRecording, ACancelledRecorderHaltsTheRunAtItsNextEvent)
{
    COpenSpRecorder recorder;
    recorder.Cancel();
    CColumnMap columns;
    std::string error;
    // The recorder's own stop flag is passed in, which is how a cancelled recorder reaches the
    // parse and ends it early.
    const OpenSpRunEnd end = RunOpenSp(CheckingFixture("html401-invalid.html").string(), Settings(false),
                                       recorder, columns, error, &recorder.GetStopFlag());
    EXPECT_TRUE(recorder.IsCancelled());
    // A cancelled recorder still gives a recording that can be replayed; it just holds no events.
    // Which end it carries is left open here.
    const auto recording = recorder.Take(end, error, columns);
    CTranscript replayed;
    (void)recording->Replay(replayed, std::chrono::seconds(30));
    EXPECT_EQ(replayed.Take(), "");
}

// The runs made ahead, with a preparation the test holds until it knows the
// run is under way (a queued run is not waited for).
class OpenSpRunAheadFixture : public OpenSpRecording
{
protected:
    // The workers have to be started before a test submits anything.
    void SetUp() override { COpenSpRunAhead::Begin(); }
    // End is called here even after a test that has called it already, so a second call must do no
    // harm.
    void TearDown() override
    {
        COpenSpRunAhead::End();
        EXPECT_FALSE(COpenSpRunAhead::IsActive());
    }

    // The preparation of a run over the file with the settings.
    static COpenSpRunAhead::Prepare RunOver(const std::string& path, const COpenSpRunSettings& settings)
    {
        // Path and settings are captured by value, because a worker calls this later, when the
        // caller's variables may be gone.
        return [path, settings](std::string& file, COpenSpRunSettings& out)
        {
            file = path;
            out = settings;
            return true;
        };
    }

    // Queues the owner's run over the file with the settings, and returns
    // once a worker has begun it.
    void SubmitAndWait(const void* owner, const std::string& path, const COpenSpRunSettings& settings)
    {
        // Shared, because a promise cannot be copied along with the lambda that holds it, and the
        // worker may still be using it when this function returns.
        auto started = std::make_shared<std::promise<void>>();
        std::future<void> begun = started->get_future();
        COpenSpRunAhead::Submit(
            owner, 0,
            [started, prepare = RunOver(path, settings)](std::string& file, COpenSpRunSettings& out)
            {
                // Signalled before the inputs are filled in, so the wait below ends when the run
                // has begun, not when it is recorded.
                started->set_value();
                return prepare(file, out);
            });
        begun.wait();
    }

    // Plays the part of the check. The result does not tell whether the run was replayed or made
    // anew; tests read that from GetCounts. With a null owner, for which nothing is ever
    // submitted, it serves as the plain run to compare with.
    std::string RunFor(const void* owner, const std::string& path, const COpenSpRunSettings& settings,
                       OpenSpRunEnd& end)
    {
        CTranscript transcript;
        CColumnMap columns;
        std::string error;
        end = COpenSpRunAhead::Run(owner, path, settings, transcript, columns, error);
        return transcript.Take();
    }
};

// The run ahead is always made with the same settings and only the check's are changed, one field
// a row. A difference in any of them must make the check run OpenSP itself.
TEST_F(OpenSpRunAheadFixture, TheCheckTakesTheRunMadeForItsInputsAndRunsOtherwise)
{
    ASSERT_TRUE(COpenSpRunAhead::IsActive());
    const std::string path = WritePage("page.html", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                                    "<html><head><title>t</title></head><body><p>a<foo>b"
                                                    "</p></body></html>\n");
    const COpenSpRunSettings settings = Settings(false);
    OpenSpRunEnd end = OpenSpRunEnd::NotRun;
    const std::string expected = RunFor(nullptr, path, settings, end);
    ASSERT_EQ(end, OpenSpRunEnd::Finished);

    struct Case
    {
        const char* name;
        std::function<void(COpenSpRunSettings&)> change; // of the check's settings
        bool replayed;
    };
    const Case cases[] = {
        {"the same inputs", [](COpenSpRunSettings&) {}, true},
        {"XML", [](COpenSpRunSettings& s) { s.m_xml = true; }, false},
        {"another encoding", [](COpenSpRunSettings& s) { s.m_encoding.m_encoding = "ISO-8859-1"; }, false},
        {"a conversion", [](COpenSpRunSettings& s) { s.m_encoding.m_convertFrom = "WINDOWS-1252"; }, false},
        {"a prefix", [](COpenSpRunSettings& s) { s.m_prefix = "<!DOCTYPE html>"; }, false},
        {"another expansion limit", [](COpenSpRunSettings& s) { s.m_expansionLimit = 100; }, false},
        {"another time limit", [](COpenSpRunSettings& s) { s.m_timeLimit = std::chrono::seconds(5); }, false},
        {"another catalog", [](COpenSpRunSettings& s) { s.m_catalog += ".other"; }, false},
    };
    // Only the address matters, as the key of the run; the value is never read.
    int owner = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counts go on from row to row, so each row looks at the difference and not at the
        // totals.
        const COpenSpRunAhead::CCounts before = COpenSpRunAhead::GetCounts();
        SubmitAndWait(&owner, path, settings);
        // Changed in a copy, and only after the run ahead was submitted with the original
        // settings.
        COpenSpRunSettings checked = settings;
        c.change(checked);
        const std::string transcript = RunFor(&owner, path, checked, end);
        const COpenSpRunAhead::CCounts after = COpenSpRunAhead::GetCounts();
        EXPECT_EQ(after.m_replayed - before.m_replayed, c.replayed ? 1 : 0);
        if (c.replayed)
            EXPECT_EQ(transcript, expected);
        // Taken or not, the run is gone: a second check runs OpenSP itself.
        (void)RunFor(&owner, path, checked, end);
        // The count must stay where the first check left it, whether that check took the run or
        // passed it over.
        EXPECT_EQ(COpenSpRunAhead::GetCounts().m_replayed, after.m_replayed);
    }
}

// A run made ahead is known by the bytes it read: a file written again in
// place with as many other bytes and given back its change time is run
// again, while the same bytes are replayed.
TEST_F(OpenSpRunAheadFixture, ARunIsTakenOnlyForTheBytesItRead)
{
    const std::string original = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                                 "<html><head><title>t</title></head><body><p>a<foo>b</p></body></html>\n";
    std::string rewritten = original;
    // Both texts are five bytes long, so the size stays the same, while the unknown element that
    // OpenSP would report is gone.
    rewritten.replace(rewritten.find("<foo>"), 5, "<em>x");
    ASSERT_EQ(rewritten.size(), original.size());
    const COpenSpRunSettings settings = Settings(false);
    for (const bool rewrite : {false, true})
    {
        SCOPED_TRACE(rewrite ? "rewritten" : "unchanged");
        const std::string path = WritePage("bytes.html", original);
        // Noted before the run is made, so that the times can be put back after the rewrite.
        struct stat before = {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        int owner = 0;
        SubmitAndWait(&owner, path, settings);
        // Waits for the run to be recorded; it stays for the check (no
        // build was asked for).
        EXPECT_FALSE(COpenSpRunAhead::TakeWork(&owner, path, settings));
        if (rewrite)
        {
            // Opening for both reading and writing does not truncate or replace the file, so it
            // keeps its inode.
            std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << rewritten;
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            struct stat after = {};
            ASSERT_EQ(stat(path.c_str(), &after), 0);
            // Together with the size below, this makes sure that the file differs in its bytes and
            // not in something easier to notice.
            ASSERT_EQ(after.st_ino, before.st_ino);
            ASSERT_EQ(after.st_size, before.st_size);
        }
        OpenSpRunEnd end = OpenSpRunEnd::NotRun;
        const int64_t replayed = COpenSpRunAhead::GetCounts().m_replayed;
        const std::string transcript = RunFor(&owner, path, settings, end);
        EXPECT_EQ(end, OpenSpRunEnd::Finished);
        EXPECT_EQ(COpenSpRunAhead::GetCounts().m_replayed - replayed, rewrite ? 0 : 1);
        // Compared with a fresh run over the bytes now in the file: a stale replay would still
        // show the error for the replaced element.
        EXPECT_EQ(transcript, RunFor(nullptr, path, settings, end));
    }
}

// First a run is dropped after it has begun, then the workers are ended with runs outstanding.
// Neither may be replayed, and the check must finish by itself both times.
TEST_F(OpenSpRunAheadFixture, ADroppedOrEndedRunIsNotTaken)
{
    const std::string path = CheckingFixture("html401-invalid.html").string();
    const COpenSpRunSettings settings = Settings(false);
    int owner = 0;
    SubmitAndWait(&owner, path, settings);
    COpenSpRunAhead::Drop(&owner);
    OpenSpRunEnd end = OpenSpRunEnd::NotRun;
    const int64_t replayed = COpenSpRunAhead::GetCounts().m_replayed;
    (void)RunFor(&owner, path, settings, end);
    EXPECT_EQ(end, OpenSpRunEnd::Finished);
    EXPECT_EQ(COpenSpRunAhead::GetCounts().m_replayed, replayed);

    // Runs queued and under way when the workers end are dropped with them;
    // the check then runs OpenSP itself.
    int owners[12] = {};
    // Not waited for, so that End can meet runs in any state. The index in the array, 0 to 11, is
    // the place of each run.
    for (int& each : owners)
        COpenSpRunAhead::Submit(&each, &each - owners, RunOver(path, settings));
    COpenSpRunAhead::End();
    EXPECT_FALSE(COpenSpRunAhead::IsActive());
    (void)RunFor(&owners[0], path, settings, end);
    EXPECT_EQ(end, OpenSpRunEnd::Finished);
    EXPECT_EQ(COpenSpRunAhead::GetCounts().m_replayed, replayed);
}

// What a test's build makes: the size of the recording it was built from.
class CRecordingSizeWork final : public COpenSpRunAheadWork
{
public:
    explicit CRecordingSizeWork(size_t size) : m_size(size) {}
    size_t GetSize() const override { return m_size; }

private:
    // A number copied from the recording, so the work does not depend on the recording, which the
    // builder gets only by reference.
    size_t m_size;
};

// A page's build goes on beside the runs: while it is held, the next page's
// run is made and replayed. The held build is taken once it ends, with its
// recording; a page dropped during its build has neither taken.
TEST_F(OpenSpRunAheadFixture, RunsGoOnWhileABuildIsUnderWay)
{
    const std::string path = CheckingFixture("html401-invalid.html").string();
    const COpenSpRunSettings settings = Settings(false);
    for (const bool dropped : {false, true})
    {
        SCOPED_TRACE(dropped ? "dropped during its build" : "taken after its build");
        // Two signals work against each other: this one tells the test that the build has begun,
        // and release lets the build end.
        auto building = std::make_shared<std::promise<void>>();
        std::future<void> begun = building->get_future();
        std::promise<void> release;
        // Shared, so that the lambda can hold a copy and still be copied itself.
        std::shared_future<void> released = release.get_future().share();
        int held = 0;
        // The fourth argument is the build, made from the finished recording; what it returns is
        // what TakeWork later hands out.
        COpenSpRunAhead::Submit(
            &held, 0, RunOver(path, settings),
            [building, released](const COpenSpRecording& recording, const std::string&,
                                 const COpenSpRunSettings&) -> std::unique_ptr<COpenSpRunAheadWork>
            {
                building->set_value();
                released.wait();
                return std::make_unique<CRecordingSizeWork>(recording.GetSize());
            });
        // Without this wait the next page could be run before the build holds its builder, and the
        // test would show nothing.
        begun.wait();

        int next = 0;
        // This page has no build, so its recording is there for the check to replay.
        SubmitAndWait(&next, path, settings);
        const int64_t before = COpenSpRunAhead::GetCounts().m_replayed;
        OpenSpRunEnd end = OpenSpRunEnd::NotRun;
        (void)RunFor(&next, path, settings, end);
        EXPECT_EQ(end, OpenSpRunEnd::Finished);
        // Reached while the build is still held, which shows that neither the run nor its replay
        // waits for a builder.
        EXPECT_EQ(COpenSpRunAhead::GetCounts().m_replayed, before + 1);

        // Drop comes before the release, so it must not wait for the build to end, or the test
        // would hang.
        if (dropped)
            COpenSpRunAhead::Drop(&held);
        release.set_value();
        // The build has only just been released, so TakeWork has to wait for it when the page was
        // not dropped.
        const std::unique_ptr<COpenSpRunAheadWork> work = COpenSpRunAhead::TakeWork(&held, path, settings);
        EXPECT_EQ(work != nullptr, !dropped);
        if (work)
            EXPECT_GT(work->GetSize(), 0u);
        // Read after TakeWork, so that the differences below cover the one check that follows.
        const COpenSpRunAhead::CCounts taken = COpenSpRunAhead::GetCounts();
        (void)RunFor(&held, path, settings, end);
        EXPECT_EQ(end, OpenSpRunEnd::Finished);
        const COpenSpRunAhead::CCounts after = COpenSpRunAhead::GetCounts();
        // Taking the work leaves the recording in place, so the check can still replay it. A
        // dropped page has lost both and is run live.
        EXPECT_EQ(after.m_replayed - taken.m_replayed, dropped ? 0 : 1);
        EXPECT_EQ(after.m_live - taken.m_live, dropped ? 1 : 0);
    }
}

// A recording that waits for a builder while every builder is busy is not
// waited for: the check replays it into its own parse. The builds under way
// are taken once they end.
TEST_F(OpenSpRunAheadFixture, ARecordingNoBuilderIsFreeForIsReplayedIntoTheCheck)
{
    const std::string path = CheckingFixture("html401-invalid.html").string();
    const COpenSpRunSettings settings = Settings(false);
    const COpenSpRunAhead::Prepare prepare = RunOver(path, settings);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    const size_t builders = COpenSpRunAhead::CountBuilders();
    // With no builder nothing could be held, and the test would not create the state it is about.
    ASSERT_GE(builders, 1u);
    // Sized once and never grown, because the addresses of its elements are the owners' keys.
    std::vector<int> held(builders);
    std::vector<std::future<void>> begun;
    for (size_t i = 0; i < builders; ++i)
    {
        // Each build has its own start signal, while all of them wait for the one release.
        auto building = std::make_shared<std::promise<void>>();
        begun.push_back(building->get_future());
        COpenSpRunAhead::Submit(
            &held[i], static_cast<int64_t>(i), prepare,
            [building, released](const COpenSpRecording& recording, const std::string&,
                                 const COpenSpRunSettings&) -> std::unique_ptr<COpenSpRunAheadWork>
            {
                building->set_value();
                released.wait();
                return std::make_unique<CRecordingSizeWork>(recording.GetSize());
            });
    }
    // Only when all the builds have begun is it certain that no builder is free.
    for (std::future<void>& each : begun)
        each.wait();

    // Every builder holds a build: the next page's recording, once its run
    // has begun and ended, is the check's.
    int next = 0;
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> runBegun = started->get_future();
    // Given a build like the others, so that a null from TakeWork can only mean that the build was
    // not made. Its place comes after those of the held pages.
    COpenSpRunAhead::Submit(
        &next, static_cast<int64_t>(builders),
        [started, prepare](std::string& file, COpenSpRunSettings& out)
        {
            started->set_value();
            return prepare(file, out);
        },
        [](const COpenSpRecording& recording, const std::string&,
           const COpenSpRunSettings&) -> std::unique_ptr<COpenSpRunAheadWork>
        { return std::make_unique<CRecordingSizeWork>(recording.GetSize()); });
    runBegun.wait();
    // Has to return null while the builders are still held: a wait for a free one would never end,
    // since the release comes later.
    EXPECT_FALSE(COpenSpRunAhead::TakeWork(&next, path, settings));
    const COpenSpRunAhead::CCounts before = COpenSpRunAhead::GetCounts();
    OpenSpRunEnd end = OpenSpRunEnd::NotRun;
    const std::string transcript = RunFor(&next, path, settings, end);
    EXPECT_EQ(end, OpenSpRunEnd::Finished);
    const COpenSpRunAhead::CCounts after = COpenSpRunAhead::GetCounts();
    EXPECT_EQ(after.m_replayed - before.m_replayed, 1);
    // No live run was made, so the check used the recording although its build never took place.
    EXPECT_EQ(after.m_live, before.m_live);
    EXPECT_EQ(transcript, RunFor(nullptr, path, settings, end));

    // Released only now, as TakeWork on the held pages waits for their builds.
    release.set_value();
    for (int& each : held)
    {
        const std::unique_ptr<COpenSpRunAheadWork> work = COpenSpRunAhead::TakeWork(&each, path, settings);
        ASSERT_TRUE(work);
        EXPECT_GT(work->GetSize(), 0u);
    }
}

// A page whose run ends after the pages the check needs after it have filled
// the build window (a large page, say) is built all the same: the last of
// them gives its work way and is built again when the check asks for it.
TEST_F(OpenSpRunAheadFixture, APageRecordedLateIsBuiltBeforeThePagesAfterIt)
{
    const std::string path = CheckingFixture("html401-invalid.html").string();
    const COpenSpRunSettings settings = Settings(false);
    const COpenSpRunAhead::Prepare prepare = RunOver(path, settings);
    // Guards builds, which the builders count up on threads of their own.
    std::mutex lock;
    std::condition_variable changed;
    size_t builds = 0;
    // Captures the test's locals by reference, so these must outlive the builds that use it.
    const auto build = [&](const COpenSpRecording& recording, const std::string&,
                           const COpenSpRunSettings&) -> std::unique_ptr<COpenSpRunAheadWork>
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            ++builds;
        }
        changed.notify_all();
        return std::make_unique<CRecordingSizeWork>(recording.GetSize());
    };
    // The works kept at once, besides the one on each builder.
    const size_t window = COpenSpRunAhead::MostWorkAlive() - COpenSpRunAhead::CountBuilders();
    std::vector<int> later(window);
    // The places start at 1 and leave 0 free for the page that is submitted last but needed first.
    for (size_t i = 0; i < window; ++i)
        COpenSpRunAhead::Submit(&later[i], static_cast<int64_t>(i + 1), prepare, build);
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waits until each later page has been built, which fills the window. The predicate also
        // covers builds that ended before the wait began.
        changed.wait(hold, [&] { return builds == window; });
    }

    // Once its run is under way, the check waits for it and for its build.
    int first = 0;
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> runBegun = started->get_future();
    COpenSpRunAhead::Submit(
        &first, 0,
        [started, prepare](std::string& file, COpenSpRunSettings& out)
        {
            started->set_value();
            return prepare(file, out);
        },
        build);
    runBegun.wait();
    // Succeeds only if room is made for this build, since the window is full of works nobody has
    // taken yet.
    EXPECT_TRUE(COpenSpRunAhead::TakeWork(&first, path, settings));
    // Taken in the order of their places. The page whose work gave way is among them and still has
    // to yield one, so it is built again here.
    for (int& each : later)
    {
        SCOPED_TRACE(&each - later.data());
        EXPECT_TRUE(COpenSpRunAhead::TakeWork(&each, path, settings));
    }
    const std::lock_guard<std::mutex> hold(lock);
    // One build for each page in the window, one for the late page, and one more for the page that
    // gave way.
    EXPECT_EQ(builds, window + 2);
}

// A page's run is ranked by its place in the check's order, a large page's
// earlier by its size, never by more than the most lead, never later.
TEST(OpenSpRunAheadRank, ALargePageIsRankedEarlierUpToTheMostLead)
{
    constexpr int64_t kLead = COpenSpRunAhead::kLeadBytes;
    constexpr int64_t kMost = COpenSpRunAhead::kMostLead;
    const struct
    {
        int64_t place;
        // A size of -1 counts like 0 and gives no lead, and the greatest 64-bit size must give the
        // most lead without overflowing.
        int64_t bytes;
        // A lower rank is an earlier one. The lead is taken off in full even from a low place:
        // place 2 with the most lead is expected at 2 - kMost.
        int64_t rank;
    } cases[] = {
        {100, 0, 100},
        {100, -1, 100},
        {100, kLead - 1, 100},
        {100, kLead, 99},
        {100, 10 * kLead + kLead / 2, 90},
        {100, kMost * kLead, 100 - kMost},
        {100, INT64_MAX, 100 - kMost},
        {2, 445'000, 2 - kMost},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.place) + " " + std::to_string(each.bytes));
        EXPECT_EQ(COpenSpRunAhead::RankOf(each.place, each.bytes), each.rank);
    }
}

} // namespace
