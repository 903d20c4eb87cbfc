#pragma once
// Base64 text of bytes, for data URIs.
#include "Platform/StringTypes.h"

#include <cstddef>
#include <string_view>

// The bytes in the Base64 alphabet of RFC 4648 section 4, padded with "=",
// without line breaks.
utfstring EncodeBase64(std::string_view bytes);
