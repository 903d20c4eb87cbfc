#pragma once
// The settings file: a small typed document of our own over libxml2 that
// holds numbers, texts, arrays and dictionaries and reads back exactly what
// was written. Texts that XML cannot carry as they are (bytes that are not
// UTF-8, control characters) are written as hexadecimal bytes.
//
//   <settings version="1">
//     <integer key="PageTimeout">180000</integer>
//     <array key="Blocked URL List"><string>*/private/*</string></array>
//     <dict key="Rule States"><string key="R12">1</string></dict>
//   </settings>
#include "Platform/StringTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One stored value: an integer, a text, an array or a dictionary.
class CStoredValue
{
public:
    enum class Type
    {
        kInteger,
        kString,
        kArray,
        kDict,
    };

    CStoredValue() = default;
    static CStoredValue Integer(int64_t value);
    static CStoredValue String(utfstring value);
    static CStoredValue Array(std::vector<CStoredValue> items = {});
    static CStoredValue Dict(std::vector<std::pair<utfstring, CStoredValue>> entries = {});

    Type GetType() const { return m_type; }
    int64_t GetInteger() const { return m_integer; }
    const utfstring& GetString() const { return m_string; }
    const std::vector<CStoredValue>& GetItems() const { return m_items; }
    // Dictionary entries in the order they were added or read; names are unique.
    const std::vector<std::pair<utfstring, CStoredValue>>& GetEntries() const { return m_entries; }

    // Adds an array item.
    void Append(CStoredValue item) { m_items.push_back(std::move(item)); }
    // Sets a dictionary entry, replacing one of the same name.
    void Set(const utfstring& name, CStoredValue value);
    // The dictionary entry of that name, or null.
    const CStoredValue* Find(const utfstring& name) const;

    bool operator==(const CStoredValue&) const = default;

private:
    Type m_type = Type::kInteger;
    int64_t m_integer = 0;
    utfstring m_string;
    std::vector<CStoredValue> m_items;
    std::vector<std::pair<utfstring, CStoredValue>> m_entries;
};

// The top-level entries of a settings file, by key.
using CStoredEntries = std::map<utfstring, CStoredValue>;

enum class PrefsFileStatus
{
    kRead,       // read and understood
    kMissing,    // there is no file
    kUnreadable, // the file exists but cannot be read (permissions, I/O)
    kMalformed,  // the file was read but is not a settings document
};

// Reads the settings file at the path into the entries (emptied first). On
// any status but kRead the entries stay empty and problem says why.
PrefsFileStatus ReadPrefsFile(const std::string& path, CStoredEntries& entries, std::string& problem);

// Writes the entries to a new file beside the path (mode 0600), flushes it
// to the disk and renames it over the path, so the path always holds either
// the old or the new document. Returns false with the reason in problem.
bool WritePrefsFile(const std::string& path, const CStoredEntries& entries, std::string& problem);

// The document text for the entries (what WritePrefsFile writes).
std::string FormatPrefsDocument(const CStoredEntries& entries);
// Parses a document text; false with the reason when it is not one.
bool ParsePrefsDocument(const std::string& text, CStoredEntries& entries, std::string& problem);
