#pragma once
// Writes the check settings (rule classes, categories, presets, rule
// states and keyword lists) as a settings document, replacing the file
// only once the new one is complete.
#include <string>

class SettingsExport
{
public:
    // The settings file's extension, without the dot.
    static constexpr const char* kFileType = "sset";

    // Empty when written, else why not.
    static std::string WriteSettingsFile(const std::string& path);
};
