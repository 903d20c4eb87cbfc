// The rendered document a web view hands back, stored through tidy-html5:
// any text is stored (tidied or as it came) without a crash or a hang.
#include "Checking/HtmlSnapshot.h"
#include "Foundation/Text/TextConversion.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const OsString path = Utf8ToOs(FuzzInputPath("tidied-dom").string());
    CHtmlSnapshot::SaveTidiedDom(std::string(reinterpret_cast<const char*>(data), size), path);
    return 0;
}
