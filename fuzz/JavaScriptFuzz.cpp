// libFuzzer target for the script front end: the JavaScript scanner and
// grammar read arbitrary bytes, either as script from the first byte or as a
// page whose script tags they look for (the first byte chooses). Whatever
// the bytes, the parse must end, never crash, hang, leak or trip a
// sanitizer.
#include "FrontEnds/JavaScript.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    CJavaScript script(nullptr, input, nullptr);
    script.Parse((data[0] & 1) ? 1 : 0);
    return 0;
}
