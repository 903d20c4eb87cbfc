#pragma once
// File types by extension, the response record of a local file, and the test
// whether a downloaded page's cache file can be shown by a web view.
#include "Platform/StringTypes.h"
#include "WebAccess/Http/PageHeaders.h"

#include <string_view>

// The built-in table: extension with its leading "." (exact case) to MIME
// type; the empty text when the extension is not in the table.
utfstring LookUpExtensionTable(std::string_view extension);

// The system's MIME type for an extension without its "." (from the
// system's type list, /etc/mime.types), the empty text when it has none.
utfstring GetSystemMimeTypeForExtension(std::string_view extension);

class CUrlParser;

// The extension of a parsed address: for an address with a special scheme
// and at least one path segment, the last segment from its last "." on
// ("." included); empty otherwise. Kept in the record once found.
const utfstring& GetUrlExtension(const CUrlParser& url);

// The MIME type for an address: "text/html" without an extension, else the
// system's type, else the built-in table's, else the empty text.
utfstring GetMimeTypeForExtension(const char* address);

// The response record of a file: address, filled from the file system. The
// file is not opened; a file that cannot be found gives 404.
CPageHeaders DownloadLocalFile(const char* address);

// Whether the start of a cache file looks like text: a byte-order mark, or
// no zero byte among its first 128 bytes. A file that cannot be read gives
// true when content sniffing is off (useContentSniffing 0), false otherwise.
bool CheckDisplayFile(const OsString& path, const utfstring& mimeType, bool useContentSniffing);

// Whether a web view may show a page of the type from its cache file: the
// type must be plain text, HTML, XHTML or SVG and the file must look like
// text.
bool CanDisplayType(const OsString& path, const utfstring& mimeType, bool useContentSniffing);
