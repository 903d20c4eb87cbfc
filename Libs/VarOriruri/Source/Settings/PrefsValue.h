#pragma once
// The settings values: one small object per setting that holds the value and
// the key under which the settings store keeps it. The holders know their
// kind, where their data lies and how large it is; loading and saving them is
// the settings store's business (Settings/PrefsStore.h), whose per-class
// Load and Save are declared here and defined with the store.
//
// Keys and item patterns are static wide texts that a value never owns or
// changes. Owners read and assign m_value directly.
#include "Platform/StringTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// Storage kinds reported by CPrefsValue::GetKind.
inline constexpr int kPrefsKindText = 1;   // the data is text
inline constexpr int kPrefsKindNumber = 2; // a number, or a structure with a loader of its own

class CPrefsValue
{
public:
    CPrefsValue() = default;
    CPrefsValue(const CPrefsValue&) = delete;
    CPrefsValue& operator=(const CPrefsValue&) = delete;
    virtual ~CPrefsValue() = default;

    virtual int GetKind() const = 0;
    // The address of the value's storage (the number, or the first character
    // of the terminated text); null for the structured kinds.
    virtual void* GetData() = 0;
    // The name that the generic store operations use.
    virtual const wchar_t* GetValueName() const = 0;
    // Numbers: 8. Texts: characters (bytes for UTF-8) with the terminator.
    // Structured kinds: 0.
    virtual size_t GetSize() const = 0;
};

class CPrefsLong : public CPrefsValue
{
public:
    explicit CPrefsLong(const wchar_t* key) : m_key(key) {}

    int GetKind() const override { return kPrefsKindNumber; }
    void* GetData() override { return &m_value; }
    const wchar_t* GetValueName() const override { return m_key; }
    size_t GetSize() const override { return sizeof m_value; }

    // Replaces the value with the stored number, when there is one; false
    // when there is none. Stores the value.
    bool Load();
    void Save();

    int64_t m_value = 0;
    const wchar_t* const m_key;
};

class CPrefsUtfStr : public CPrefsValue
{
public:
    explicit CPrefsUtfStr(const wchar_t* key) : m_key(key) {}

    int GetKind() const override { return kPrefsKindText; }
    void* GetData() override { return m_value.data(); }
    const wchar_t* GetValueName() const override { return m_key; }
    size_t GetSize() const override { return m_value.size() + 1; }

    // Replaces the value with the stored text, when there is one. The
    // "Benchmarks" entry is never read back here.
    void Load();
    // Stores the value as text.
    void Save() const;

    utfstring m_value;
    const wchar_t* const m_key;
};

class CPrefsOsStr : public CPrefsValue
{
public:
    explicit CPrefsOsStr(const wchar_t* key) : m_key(key) {}

    int GetKind() const override { return kPrefsKindText; }
    void* GetData() override { return m_value.data(); }
    const wchar_t* GetValueName() const override { return m_key; }
    size_t GetSize() const override { return m_value.size() + 1; }

    void Load();
    void Save() const;

    OsString m_value;
    const wchar_t* const m_key;
};

class CPrefsUtfStrList : public CPrefsValue
{
public:
    CPrefsUtfStrList(const wchar_t* key, const wchar_t* itemFormat) : m_key(key), m_itemFormat(itemFormat) {}

    int GetKind() const override { return kPrefsKindText; }
    void* GetData() override { return nullptr; }
    const wchar_t* GetValueName() const override { return m_itemFormat; }
    size_t GetSize() const override { return 0; }

    // Appends a copy of the text (no reordering, no de-duplication) and
    // returns the new element.
    utfstring& Add(const char* text);
    // The n-th element (from 0), or null when the list is shorter.
    const char* GetAt(size_t n) const;

    void Load();
    void Save() const;

    std::vector<utfstring> m_value;
    const wchar_t* const m_key;
    const wchar_t* const m_itemFormat;
};

class CPrefsOsStrList : public CPrefsValue
{
public:
    CPrefsOsStrList(const wchar_t* key, const wchar_t* itemFormat) : m_key(key), m_itemFormat(itemFormat) {}

    int GetKind() const override { return kPrefsKindText; }
    void* GetData() override { return nullptr; }
    const wchar_t* GetValueName() const override { return m_itemFormat; }
    size_t GetSize() const override { return 0; }

    void Add(const wchar_t* text);
    const wchar_t* GetAt(size_t n) const;

    void Load();
    void Save() const;

    std::vector<OsString> m_value;
    const wchar_t* const m_key;
    const wchar_t* const m_itemFormat;
};

// One entry of a CPrefsVector: a text and a number (the recent scans: a start
// address and its scan mode).
struct CPrefsVectorEntry
{
    utfstring m_text;
    int64_t m_number = 0;

    bool operator==(const CPrefsVectorEntry&) const = default;
};

class CPrefsVector : public CPrefsValue
{
public:
    CPrefsVector(const wchar_t* key, const wchar_t* itemFormat) : m_key(key), m_itemFormat(itemFormat) {}

    int GetKind() const override { return kPrefsKindNumber; }
    void* GetData() override { return nullptr; }
    const wchar_t* GetValueName() const override { return m_itemFormat; }
    size_t GetSize() const override { return 0; }

    void Add(const CPrefsVectorEntry& entry) { m_value.push_back(entry); }

    void Load();
    void Save() const;

    std::vector<CPrefsVectorEntry> m_value;
    const wchar_t* const m_key;
    const wchar_t* const m_itemFormat;
};

// Names to numbers, ordered byte-wise by name.
class CPrefsLongMap : public CPrefsValue
{
public:
    explicit CPrefsLongMap(const wchar_t* key) : m_key(key) {}

    int GetKind() const override { return kPrefsKindNumber; }
    void* GetData() override { return nullptr; }
    // Deliberately not the key: the map is never handed to the generic
    // store operations.
    const wchar_t* GetValueName() const override { return L""; }
    size_t GetSize() const override { return 0; }

    // Stored names overwrite or add to the map; names not stored keep theirs.
    void Load();
    void Save() const;

    std::map<utfstring, int64_t> m_value;
    const wchar_t* const m_key;
};

// Four colour sets of four parts each (0x00BBGGRR).
using CPrefsColorSet = std::array<int32_t, 4>;

class CPrefsColors : public CPrefsValue
{
public:
    CPrefsColors(const wchar_t* key, const wchar_t* itemFormat) : m_key(key), m_itemFormat(itemFormat) {}

    int GetKind() const override { return kPrefsKindNumber; }
    void* GetData() override { return nullptr; }
    const wchar_t* GetValueName() const override { return m_itemFormat; }
    size_t GetSize() const override { return 0; }

    void Load();
    void Save() const;

    std::array<CPrefsColorSet, 4> m_value{};
    const wchar_t* const m_key;
    const wchar_t* const m_itemFormat;
};
