#include "WebAccess/Mime/FileTypes.h"
#include "Support/TestHome.h"
#include "WebAccess/Url/UrlParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

OsString Wide(const std::filesystem::path& path)
{
    const std::string text = path.string();
    return OsString(text.begin(), text.end());
}

TEST(FileTypesTest, ExtensionTableHoldsItsThirtyRowsWithExactCase)
{
    const struct
    {
        const char* extension;
        const char* type;
    } cases[] = {
        {".htm", "text/html"},   {".xhm", "application/xhtml+xml"},
        {".jpe", "image/jpeg"},  {".wav", "audio/wave"},
        {".au", "audio/x-au"},   {".cur", "image/x-icon"},
        {".icns", "image/icns"}, {".bin", "application/octet-stream"},
        {".HTML", ""},           {"html", ""},
        {".unknown", ""},
    };
    for (const auto& row : cases)
        EXPECT_EQ(LookUpExtensionTable(row.extension), row.type) << row.extension;
}

TEST(FileTypesTest, UrlExtensionIsTheLastSegmentsTailOfASpecialAddress)
{
    const struct
    {
        const char* address;
        const char* extension;
    } cases[] = {
        {"http://host/a/b.html", ".html"},
        {"http://host/a.b/c", ""},
        {"http://host/", ""},
        {"http://host/a/archive.tar.gz", ".gz"},
        {"http://host/x.php?q=a.b", ".php"},
        {"file:///tmp/a.HTML", ".HTML"},
        {"mailto:someone@host.example", ""},
        {"http://host/dir.d/", ""},
    };
    for (const auto& row : cases)
    {
        const CUrlParser url(row.address, nullptr);
        EXPECT_EQ(GetUrlExtension(url), row.extension) << row.address;
        // The second call answers from the record.
        EXPECT_EQ(GetUrlExtension(url), row.extension) << row.address;
    }
}

TEST(FileTypesTest, MimeTypeComesFromTheSystemThenTheTable)
{
    EXPECT_EQ(GetMimeTypeForExtension("file:///tmp/page"), "text/html");
    EXPECT_EQ(GetMimeTypeForExtension("file:///tmp/page.HTML"), "text/html");
    EXPECT_EQ(GetMimeTypeForExtension("file:///tmp/clip.webm"), "video/webm");
    EXPECT_EQ(GetMimeTypeForExtension("http://host/style.css"), "text/css");
    // Not in the system's list: the built-in table answers.
    EXPECT_EQ(GetMimeTypeForExtension("file:///tmp/page.xhm"), "application/xhtml+xml");
    EXPECT_EQ(GetMimeTypeForExtension("file:///tmp/file.nosuchtype"), "");
}

TEST(FileTypesTest, LocalFileGivesItsSizeAndTimeOrNotFound)
{
    TestHome home;
    const std::filesystem::path path = home.Root() / "five thousand.html";
    std::ofstream(path, std::ios::binary) << std::string(5000, 'a');

    const CPageHeaders found =
        DownloadLocalFile(("file://" + home.Root().string() + "/five%20thousand.html").c_str());
    EXPECT_EQ(found.m_status, 200);
    EXPECT_EQ(found.m_contentLength, 5000);
    EXPECT_EQ(found.m_bytesReceived, 5000);
    EXPECT_EQ(found.m_mimeType, "text/html");
    EXPECT_NE(found.m_lastModified, 0u);
    EXPECT_EQ(found.m_statusText, "Not Found"); // a success keeps the text it had

    const CPageHeaders missing =
        DownloadLocalFile(("file://" + home.Root().string() + "/missing.html").c_str());
    EXPECT_EQ(missing.m_status, 404);
    EXPECT_EQ(missing.m_contentLength, 0);
    EXPECT_EQ(missing.m_statusText, "Not Found");

    // A folder is no file.
    EXPECT_EQ(DownloadLocalFile(("file://" + home.Root().string() + "/").c_str()).m_status, 404);
}

TEST(FileTypesTest, DisplayCheckLooksForTextInTheFirstBytes)
{
    TestHome home;
    const struct
    {
        const char* name;
        std::string bytes;
        const char* type;
        bool sniffing;
        bool displayable;
    } cases[] = {
        {"plain", "<html><body>hello</body></html>", "text/html", true, true},
        {"zero", std::string("<html>\0</html>", 14), "text/html", true, false},
        {"zero-no-sniffing", std::string("<html>\0</html>", 14), "text/html", false, true},
        {"zero-after-128", std::string(128, 'a') + std::string(1, '\0'), "text/html", true, true},
        {"utf16-bom", std::string("\xFF\xFE<\0h\0", 6), "text/html", true, true},
        {"utf8-bom", std::string("\xEF\xBB\xBF<\0", 5), "text/plain", true, true},
        {"charset", "<html></html>", "text/html; charset=utf-8", true, true},
        {"svg", "<svg/>", "image/svg+xml", true, true},
        {"png", "text that is no picture", "image/png", false, false},
        {"empty", "", "text/html", true, false},
        {"empty-no-sniffing", "", "text/html", false, true},
    };
    for (const auto& row : cases)
    {
        const std::filesystem::path path = home.Root() / row.name;
        std::ofstream(path, std::ios::binary) << row.bytes;
        EXPECT_EQ(CanDisplayType(Wide(path), row.type, row.sniffing), row.displayable) << row.name;
    }
    // A file that cannot be opened gives the fallback answer.
    EXPECT_FALSE(CheckDisplayFile(Wide(home.Root() / "missing"), "text/html", true));
    EXPECT_TRUE(CheckDisplayFile(Wide(home.Root() / "missing"), "text/html", false));
}

} // namespace
