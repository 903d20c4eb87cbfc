/*
 * Takes the global rule set's settings as text and writes them through a replacing file, turning
 * the first error into a message.
 */
#include "ScanOptions/SettingsExport.h"

#include "Foundation/Files/ReplacingFile.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/RuleSet.h"

#include <cstring>

std::string SettingsExport::WriteSettingsFile(const std::string& path)
{
    utfstring text;
    g_theRuleSet.SaveSettings(text);
    CReplacingFile file;
    int error = file.Create(Utf8ToOs(path.c_str()));
    if (error == 0)
        error = file.Write(text.data(), text.size());
    // Commit is reached only when both creating and writing returned 0.
    if (error == 0)
        error = file.Commit();
    if (error != 0)
        return "The settings could not be written to \u201c" + path + "\u201d: " + std::strerror(error) + ".";
    return {};
}
