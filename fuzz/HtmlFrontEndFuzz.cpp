// libFuzzer target for the HTML front end: the scanner, the tag grammar and
// the link extractor read arbitrary bytes as a page. Whatever the bytes, the
// parse must end, never crash, hang, leak or trip a sanitizer. The first
// byte chooses whether the extractor also reads the page's scripts and
// whether the page has a character set, so both paths are fuzzed.
#include "FrontEnds/HtmlCompiler.h"
#include "FrontEnds/HtmlTestPage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    HtmlTestPage page;
    page.address = "http://fuzz.test/dir/page.html";
    if (options & 1)
        page.headers.m_charset = "utf-8";
    CHtmlCompilerSettings settings;
    settings.parseJavaScript = (options & 2) != 0;
    settings.useParamTags = (options & 4) != 0;
    (void)CHtmlCompiler::ParseText(page, bytes, settings, 0);
    return 0;
}
