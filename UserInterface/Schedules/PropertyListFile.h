#pragma once
// XML property lists (integers, strings, arrays, dictionaries) read from and
// written to text. Reading is strict and bounded: anything else, a document
// nested too deeply or too large, gives nothing.
#include "Schedules/PropertyListValue.h"

#include <filesystem>
#include <optional>
#include <string>

class PropertyListFile
{
public:
    PropertyListFile() = delete;

    static constexpr size_t kMaximumBytes = 1 << 20;

    static std::optional<PropertyListValue> Parse(const std::string& text);
    static std::optional<PropertyListValue> Read(const std::filesystem::path& path);
    // Nothing for a string XML cannot hold (control characters, bad UTF-8).
    static std::optional<std::string> Serialise(const PropertyListValue& value);
};
