// libFuzzer target for the stored response-header record of a page: arbitrary
// bytes are opened as a document whose root is one such record, of any
// schema. Whatever the bytes, the reader must end with a thrown number or a
// record, never a crash, a hang, a sanitizer report or a large allocation.
//
// The seeds in fuzz/corpus/PageHeadersFuzz/ are records as a crawl stores
// them, written by this target: with QUORV_FUZZ_SEED_DIR set it saves a few
// records into that folder and exits:
//
//     QUORV_FUZZ_SEED_DIR=fuzz/corpus/PageHeadersFuzz build-fuzz/fuzz/PageHeadersFuzz
#include "Foundation/Archive/ArchiveFile.h"
#include "Foundation/Archive/ArchiveHeader.h"
#include "Foundation/Archive/ObjIStream.h"
#include "FuzzSupport.h"
#include "WebAccess/Http/PageHeaders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

void WriteSeeds(const fs::path& folder)
{
    CPageHeaders empty;
    SaveArchive((folder / "seed-empty.site").wstring(), kSiteDocumentCodes, &empty);

    CPageHeaders page;
    page.SetStatus(200, "OK");
    page.SetContentType("text/html; charset=utf-8", kContentTypeFromHttp);
    page.m_location = "http://example.com/moved";
    page.m_etag = "\"etag\"";
    page.m_contentLength = 1234;
    page.m_bytesReceived = 1234;
    page.AddHeader("Server", "nginx");
    page.AddHeader("Content-Language", "en");
    page.AddCookie("session=abc;");
    page.AddCookie("theme=dark;");
    SaveArchive((folder / "seed-page.site").wstring(), kSiteDocumentCodes, &page);

    CPageHeaders failed;
    failed.SetStatus(404, "Nicht gefunden \xc3\xa4");
    SaveArchive((folder / "seed-failed.site").wstring(), kSiteDocumentCodes, &failed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    WriteSeedsWhenAsked("headers fuzz", WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path path = WriteFuzzInput("headers", data, size);
    CPageHeaders headers;
    try
    {
        CObjIStream in;
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(path.wstring());
        in.ReadObject(&headers);
        in.Close();
    }
    catch (long)
    {
    }
    (void)headers.GetContentLanguage();
    return 0;
}
