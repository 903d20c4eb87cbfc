/*
 * Checks how CError and its derived classes turn codes into message text, log lines and return
 * values. Most tests build an error and pass it to Shown, which reports it to a headless host and
 * hands back the recorded message. The table of engine codes serves as expected text throughout,
 * so tests refer to its rows by index. The last tests cover ownership: errors are thrown by
 * pointer, and the shared out-of-memory error must survive being released.
 */
#include "Foundation/Error.h"
#include "Foundation/LogTestSupport.h"
#include "Foundation/Text/TextConversion.h"
#include "Platform/AppHost.h"
#include "Host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The host is installed after the log fixture is set up, and from then on it records the messages
// that CError::Report shows.
class ErrorTest : public LogFixture
{
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        m_host.Install();
    }

    // Reports the error and returns the one message shown, or nothing.
    std::optional<CHeadlessHost::Message> Shown(const CError& error, unsigned type = kMessageBoxError,
                                                const wchar_t* argument = nullptr)
    {
        // Clearing first means that a message found below comes from this report and not from an
        // earlier one in the same test.
        m_host.Clear();
        m_result = CError::Report(&error, type, argument);
        const auto messages = m_host.GetMessages();
        if (messages.empty())
            return std::nullopt;
        // A report may show one message at most; a second one fails the test even though the last
        // is still returned.
        EXPECT_EQ(messages.size(), 1u);
        return messages.back();
    }

    CHeadlessHost m_host;
    // Starts at a value that Report is not expected to return: 0 stands for a shown message and 2
    // for nothing shown.
    int m_result = -1;
};

// The order of the rows in the table below matters, because tests use index 0 for 0xE0003, 3 for
// 0xE000A and 14 for 0xE002B.
struct CodeCase
{
    long code;
    const char* text;
};

// Every code of the engine's table, with "%ls" filled with "F".
const CodeCase kTable[] = {
    {0xE0003, "There is not enough free memory to complete this operation.Free some disk space or close some "
              "applications and documents and try again."},
    {0xE0004, "The application cannot run because the directory 'F' could not be found."},
    {0xE0006, "The file contents are corrupt."},
    {0xE000A, "Cannot complete the operation because of an internal error. If the problem persists please "
              "contact Technical Support."},
    {0xE000B, "The file was produced by a different application."},
    {0xE000D, "The file is corrupt or was produced by a newer version of the application."},
    {0xE000E, "The file contents are corrupt."},
    {0xE000F, "The file was produced by an newer version of the application."},
    {0xE0015, "Invalid template file 'F'. Template files must contain the HTML comment: <!--QUORVANE MAP-->"},
    {0xE0016, "Can not open HTML template file 'F'"},
    {0xE0017, "Can not save because the HTML template file is invalid. Template files must contain the HTML "
              "comment: <!--QUORVANE MAP-->"},
    {0xE0018, "Can not save because the HTML template file 'F' could not be found."},
    {0xE001F, "Failed to load the rule file F."},
    {0xE0020, "Failed to download rules from the update site F."},
    {0xE002B, "The address specified was invalid. You can only scan HTTP and HTTPS addresses."},
};

} // namespace

TEST_F(ErrorTest, ReportShowsTheTableTextForEveryEngineCode)
{
    for (const CodeCase& row : kTable)
    {
        CError error(row.code, __FILE__, __LINE__);
        // The argument is passed for every row, so rows without a placeholder also show that an
        // unneeded argument changes nothing.
        const auto shown = Shown(error, kMessageBoxError, L"F");
        ASSERT_TRUE(shown) << std::hex << row.code;
        EXPECT_EQ(shown->text, row.text) << std::hex << row.code;
        EXPECT_EQ(shown->type, kMessageBoxError);
        EXPECT_EQ(m_result, 0);
    }
}

TEST_F(ErrorTest, ReportUsesTheLibraryTextOutsideTheTable)
{
    // Codes without a table entry get the C library's text with the code in decimal: 0xE0005 is
    // 917509. The last row does not fit in 32 bits and must not be cut.
    const CodeCase rows[] = {
        {2, "No such file or directory"},
        {13, "Permission denied"},
        {0xE0005, "Unknown error 917509"}, // in the range, but without an entry
        {0xE002C, "Unknown error 917548"},
        {-1, "Unknown error -1"},
        {0x1234567890L, "Unknown error 78187493520"},
    };
    for (const CodeCase& row : rows)
    {
        CError error(row.code, __FILE__, __LINE__);
        const auto shown = Shown(error);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text, row.text);
    }
}

TEST_F(ErrorTest, CodeZeroShowsNothingAndReturnsTwo)
{
    CSilentError silent(__FILE__, __LINE__);
    EXPECT_FALSE(Shown(silent));
    EXPECT_EQ(m_result, 2);
    // A null error is treated like code zero.
    EXPECT_EQ(CError::Report(nullptr, kMessageBoxError), 2);
}

TEST_F(ErrorTest, OwnTextComesBeforeTheCodeText)
{
    // The error's own text and the text for its code are joined by one line feed.
    CReadError read(L"/home/u/map.site", 0xE000D, __FILE__, __LINE__);
    EXPECT_EQ(Shown(read)->text,
              "Unable to open the file /home/u/map.site.\nThe file is corrupt or was produced "
              "by a newer version of the application.");
    // The wide path comes out as UTF-8, so U+00E9 becomes the bytes C3 A9. Code 28 is ENOSPC,
    // which supplies the second line.
    CWriteError write(L"/tmp/\u00E9t\u00E9.site", 28, __FILE__, __LINE__);
    EXPECT_EQ(Shown(write)->text,
              "Unable to save the file /tmp/\xC3\xA9t\xC3\xA9.site.\nNo space left on device");
    CXslTransformError xsl(0xE000A, __FILE__, __LINE__);
    EXPECT_EQ(Shown(xsl)->text, std::string("Invalid XSL.\n") + kTable[3].text);
    // This class adds no text of its own, so the message is just the library's text for code 2,
    // without a leading line feed.
    CFileNotFoundError missing(__FILE__, __LINE__);
    EXPECT_EQ(Shown(missing)->text, "No such file or directory");
    CMsgError message(L"Something broke", 0xE000A, __FILE__, __LINE__);
    EXPECT_EQ(Shown(message)->text, std::string("Something broke\n") + kTable[3].text);
    // Text that already ends in a line feed gets no second one.
    CMsgError endsInLineFeed(L"Already ends\n", 0xE000A, __FILE__, __LINE__);
    EXPECT_EQ(Shown(endsInLineFeed)->text, std::string("Already ends\n") + kTable[3].text);
    // Empty own text counts as none, so the code's text stands alone, without a separator.
    CMsgError empty(L"", 0xE002B, __FILE__, __LINE__);
    EXPECT_EQ(Shown(empty)->text, kTable[14].text);
}

TEST_F(ErrorTest, PlaceholderWithoutArgumentIsFilledWithNothing)
{
    CTemplateError error(0xE0016, __FILE__, __LINE__);
    EXPECT_EQ(Shown(error)->text, "Can not open HTML template file ''");
}

TEST_F(ErrorTest, MessageTypesPassThrough)
{
    // One error is reported with several types; the type comes from the call, not from the error's
    // class.
    CWarning warning(0xE002B, __FILE__, __LINE__);
    for (const unsigned type :
         {0u, kMessageBoxError, kMessageBoxWarning, kMessageBoxInformation, kMessageBoxInformationToFront})
        EXPECT_EQ(Shown(warning, type)->type, type);
}

TEST_F(ErrorTest, OverlongTextIsCutAt511Characters)
{
    // The own text alone exceeds the limit, so nothing of the code's text remains.
    CMsgError long_text(OsString(600, L'x'), 0xE000A, __FILE__, __LINE__);
    const auto shown = Shown(long_text);
    EXPECT_EQ(Utf8ToOs(shown->text), OsString(511, L'x'));

    // The limit counts characters, not UTF-8 bytes: 500 letters and the line feed leave room for
    // 10 characters of the code's text, though each letter takes two bytes.
    CMsgError near_end(OsString(500, L'\u00E9'), 0xE000A, __FILE__, __LINE__);
    const OsString text = Utf8ToOs(Shown(near_end)->text);
    EXPECT_EQ(text.size(), 511u);
    EXPECT_EQ(text.substr(0, 501), OsString(500, L'\u00E9') + L"\n");
}

TEST_F(ErrorTest, GetMessageStaysInsideSmallBuffers)
{
    CReadError error(L"/p", 5, __FILE__, __LINE__);
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    // A size of 5 leaves room for four characters and the terminator, and the return value leaves
    // the terminator out.
    EXPECT_EQ(error.GetMessage(buffer, 5), 4u);
    EXPECT_EQ(OsString(buffer), L"Unab");
    // With size 0 nothing may be written. The mark at index 5 also shows that the first call
    // stayed within its five places.
    EXPECT_EQ(error.GetMessage(buffer, 0), 0u);
    EXPECT_EQ(buffer[5], L'#');
    CError plain(5, __FILE__, __LINE__);
    // A plain CError has no own text, yet the buffer must still be terminated, so the old letter
    // has to be gone.
    buffer[0] = L'z';
    EXPECT_EQ(plain.GetMessage(buffer, 8), 0u);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ErrorTest, ConstructionIsLoggedAtLevelFour)
{
    g_theLog.Start(kLogAll);
    CError error(0xE000A, "Crawl/Web.cpp", 99, 1);
    const auto entries = Entries();
    // The first entry is the line written when the log starts; the second comes from the
    // constructor, with 0xE000A in decimal as 917514.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "************ERROR************######### CError::CError err=917514 sev=1 "
                          "file=Crawl/Web.cpp line=99\n");
}

TEST_F(ErrorTest, StaticOutOfMemoryErrorIsSharedLoggedOnlyWithAFileAndNeverFreed)
{
    g_theLog.Start(kLogAll);
    CMemFullError* safe = CMemFullError::GetSafeError();
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->GetCode(), kErrMemFull);
    EXPECT_EQ(safe->GetSeverity(), 0);
    // File and line are those of the static object's definition in Error.cpp, so this number must
    // change when that definition moves.
    EXPECT_EQ(safe->GetLine(), 71);
    EXPECT_NE(std::strstr(safe->GetFile(), "Error.cpp"), nullptr);
    EXPECT_EQ(Entries().size(), 1u); // only the start line

    // Passing a file and line yields the same object and only adds a log entry.
    EXPECT_EQ(CMemFullError::GetSafeError("Foundation/Worker.cpp", 12), safe);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "************ERROR************######### CMemFullError::GetSafeError "
                          "file=Foundation/Worker.cpp line=12\n");

    // Releasing it (as catchers do) leaves it intact, however often.
    for (int i = 0; i < 3; ++i)
        CError::Release(safe);
    CError::Release(nullptr);
    EXPECT_EQ(CMemFullError::GetSafeError()->GetCode(), kErrMemFull);
    EXPECT_EQ(Shown(*safe)->text, kTable[0].text);
}

TEST_F(ErrorTest, ThrownByPointerCaughtReportedAndReleased)
{
    // Round 0 throws an error from the heap and round 1 the shared static one; the same catch
    // block must suit both.
    for (int round = 0; round < 2; ++round)
    {
        try
        {
            if (round == 0)
                throw new CReadError(L"/x.site", 0xE000E, __FILE__, __LINE__);
            throw CMemFullError::GetSafeError(__FILE__, __LINE__);
        }
        catch (CError* error)
        {
            EXPECT_EQ(CError::Report(error, kMessageBoxError), 0);
            CError::Release(error); // frees the first, keeps the static one (ASan checks both)
        }
    }
    const auto messages = m_host.GetMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Unable to open the file /x.site.\nThe file contents are corrupt.");
    EXPECT_EQ(messages[1].text, kTable[0].text);
}
