// The system's MIME type of an extension, from the type list that Debian's
// media-types package installs. Each line names a type and its extensions;
// the first type that lists an extension is its preferred one. Extensions
// are matched ignoring case, as the file lists them in lower case.
#include "WebAccess/Mime/FileTypes.h"

#include "Foundation/Text/AsciiCase.h"
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace
{

constexpr const char* kMimeTypesPath = "/etc/mime.types";

const std::map<std::string, std::string>& GetSystemTypes()
{
    static std::map<std::string, std::string> types;
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       std::ifstream file(kMimeTypesPath);
                       std::string line;
                       while (std::getline(file, line))
                       {
                           if (line.empty() || line[0] == '#')
                               continue;
                           std::istringstream words(line);
                           std::string type;
                           std::string extension;
                           if (!(words >> type) || type.find('/') == std::string::npos)
                               continue;
                           LowerAsciiInPlace(type);
                           while (words >> extension)
                           {
                               LowerAsciiInPlace(extension);
                               types.emplace(extension, type);
                           }
                       }
                   });
    return types;
}

} // namespace

utfstring GetSystemMimeTypeForExtension(std::string_view extension)
{
    if (extension.empty())
        return {};
    std::string key(extension);
    LowerAsciiInPlace(key);
    const auto& types = GetSystemTypes();
    const auto found = types.find(key);
    return found == types.end() ? utfstring() : found->second;
}
