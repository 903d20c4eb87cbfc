// The settings store over the user's settings file, and the loaders and
// writers of each kind of settings value.
#include "Settings/PrefsStore.h"

#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Linux/PrefsDocument.h"
#include "Settings/Linux/UserFolders.h"
#include "Settings/PrefsValue.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdio.h>
#include <unistd.h>

namespace
{

bool RenameNoReplace(const std::string& from, const std::string& to);

constexpr const char* kSettingsFileName = "Settings.xml";

// The typed accessors of the store. The handle is one process-wide object;
// each operation takes its lock, so passes of different threads may
// interleave without losing a write.
class CPrefsStore
{
public:
    static CPrefsStore& Get()
    {
        static CPrefsStore store;
        return store;
    }

    int Open()
    {
        std::lock_guard hold(m_lock);
        FlushLocked();
        m_open = false;
        m_entries.clear();
        m_path = GetPrefsFilePath();
        std::string problem;
        switch (ReadPrefsFile(m_path, m_entries, problem))
        {
        case PrefsFileStatus::kRead:
        case PrefsFileStatus::kMissing:
            m_open = true;
            break;
        case PrefsFileStatus::kUnreadable:
            Report("cannot be read (" + problem + "); the settings are neither read nor written");
            break;
        case PrefsFileStatus::kMalformed:
            m_open = SetAside(problem);
            break;
        }
        return m_open ? 0 : 2;
    }

    void Close()
    {
        std::lock_guard hold(m_lock);
        FlushLocked();
        m_open = false;
        m_entries.clear();
    }

    bool IsOpen()
    {
        std::lock_guard hold(m_lock);
        return m_open;
    }

    // A copy of the entry, when the store is open and holds one.
    std::optional<CStoredValue> Find(const wchar_t* key)
    {
        std::lock_guard hold(m_lock);
        if (!m_open || !key)
            return std::nullopt;
        const auto found = m_entries.find(OsToUtf8(key));
        if (found == m_entries.end())
            return std::nullopt;
        return found->second;
    }

    void Put(const wchar_t* key, CStoredValue value)
    {
        std::lock_guard hold(m_lock);
        if (!m_open || !key)
            return;
        m_entries[OsToUtf8(key)] = std::move(value);
        m_dirty = true;
    }

private:
    CPrefsStore() = default;

    void FlushLocked()
    {
        if (!m_dirty)
            return;
        m_dirty = false;
        std::string problem;
        if (!MakeParentFolders() || !WritePrefsFile(m_path, m_entries, problem))
        {
            if (problem.empty())
                problem = std::strerror(errno);
            Report("could not be written (" + problem + ")");
        }
    }

    bool MakeParentFolders() const { return MakeFolderPath(m_path.substr(0, m_path.rfind('/'))); }

    // Renames a file that does not parse out of the way, never over another
    // file; the store opens empty only when that worked.
    bool SetAside(const std::string& problem)
    {
        char stamp[32] = "";
        const time_t now = time(nullptr);
        struct tm local;
        if (localtime_r(&now, &local))
            strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        int error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt)
        {
            std::string aside = m_path + ".bad-" + stamp;
            if (attempt)
                aside += "-" + std::to_string(attempt);
            if (RenameNoReplace(m_path, aside))
            {
                Report("does not parse (" + problem + "); set aside as " + aside + ", defaults are used");
                return true;
            }
            error = errno;
        }
        Report("does not parse (" + problem + ") and cannot be set aside (" + std::strerror(error) +
               "); the settings are neither read nor written");
        return false;
    }

    // A problem with the file goes to the log and, since it usually happens
    // before any log is open, to the standard error too.
    void Report(const std::string& what) const
    {
        const std::string message = "Settings file " + m_path + " " + what + "\n";
        g_theLog.Log(kLogError, "%hs", message.c_str());
        std::fputs(("quorv: " + message).c_str(), stderr);
    }

    std::mutex m_lock;
    bool m_open = false;
    bool m_dirty = false;
    std::string m_path;
    CStoredEntries m_entries;
};

// Renames without ever replacing an existing file; where the file system
// cannot rename that way, a hard link and an unlink do the same.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

// The number at the start of a text, as the user defaults read number texts:
// leading blanks, an optional sign, digits; past the range it saturates, and
// a text without digits is 0.
int64_t ParseLeadingInteger(const utfstring& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (magnitude > (limit - digit) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

// A number out of a stored integer or number text.
std::optional<int64_t> AsNumber(const CStoredValue& value)
{
    if (value.GetType() == CStoredValue::Type::kInteger)
        return value.GetInteger();
    if (value.GetType() == CStoredValue::Type::kString)
        return ParseLeadingInteger(value.GetString());
    return std::nullopt;
}

// A text out of a stored text or integer (whose decimal text it is).
std::optional<utfstring> AsText(const std::optional<CStoredValue>& value)
{
    if (!value)
        return std::nullopt;
    if (value->GetType() == CStoredValue::Type::kString)
        return value->GetString();
    if (value->GetType() == CStoredValue::Type::kInteger)
        return std::to_string(value->GetInteger());
    return std::nullopt;
}

// The texts of an array whose items are all texts.
std::optional<std::vector<utfstring>> AsTextArray(const std::optional<CStoredValue>& value)
{
    if (!value || value->GetType() != CStoredValue::Type::kArray)
        return std::nullopt;
    std::vector<utfstring> texts;
    for (const auto& item : value->GetItems())
    {
        if (item.GetType() != CStoredValue::Type::kString)
            return std::nullopt;
        texts.push_back(item.GetString());
    }
    return texts;
}

CStoredValue TextArray(const std::vector<utfstring>& texts)
{
    CStoredValue array = CStoredValue::Array();
    for (const auto& text : texts)
        array.Append(CStoredValue::String(text));
    return array;
}

CPrefsLong& CrashReportingValue()
{
    static CPrefsLong value(L"CrashReporting");
    return value;
}

} // namespace

std::string GetPrefsFilePath()
{
    return GetUserConfigHome() + "/Quorvane Software/Quorvane/" + kSettingsFileName;
}

int OpenPrefsStore(const wchar_t* /*name*/)
{
    return CPrefsStore::Get().Open();
}

void ClosePrefsStore()
{
    CPrefsStore::Get().Close();
}

bool IsPrefsStoreOpen()
{
    return CPrefsStore::Get().IsOpen();
}

bool ReadPrefsValue(CPrefsValue* value, void* data, size_t size, int kind)
{
    if (!value || !data || kind != kPrefsKindNumber || size != sizeof(int64_t))
        return false;
    const auto stored = CPrefsStore::Get().Find(value->GetValueName());
    if (!stored)
        return false;
    const auto number = AsNumber(*stored);
    if (!number)
        return false;
    std::memcpy(data, &*number, sizeof(int64_t));
    return true;
}

void WritePrefsValue(CPrefsValue* value, void* data, size_t size, int kind)
{
    if (!value || !data)
        return;
    if (kind == kPrefsKindNumber && size == sizeof(int64_t))
    {
        int64_t number;
        std::memcpy(&number, data, sizeof number);
        CPrefsStore::Get().Put(value->GetValueName(), CStoredValue::Integer(number));
    }
    else if (kind == kPrefsKindText && size >= sizeof(wchar_t))
    {
        const auto* text = static_cast<const wchar_t*>(data);
        const size_t count = size / sizeof(wchar_t) - 1;
        CPrefsStore::Get().Put(value->GetValueName(),
                               CStoredValue::String(OsToUtf8(text, wcsnlen(text, count))));
    }
}

// Texts.

bool CPrefsLong::Load()
{
    return ReadPrefsValue(this, GetData(), GetSize(), GetKind());
}

void CPrefsLong::Save()
{
    WritePrefsValue(this, GetData(), GetSize(), GetKind());
}

void CPrefsUtfStr::Load()
{
    // The benchmark history keeps its own form under this key.
    if (m_key && std::wcscmp(m_key, L"Benchmarks") == 0)
        return;
    if (const auto text = AsText(CPrefsStore::Get().Find(m_key)))
        m_value = *text;
}

void CPrefsUtfStr::Save() const
{
    OsString wide = Utf8ToOs(m_value);
    WritePrefsValue(const_cast<CPrefsUtfStr*>(this), wide.data(), (wide.size() + 1) * sizeof(wchar_t),
                    kPrefsKindText);
}

void CPrefsOsStr::Load()
{
    if (const auto text = AsText(CPrefsStore::Get().Find(m_key)))
        m_value = Utf8ToOs(std::string_view(*text));
}

void CPrefsOsStr::Save() const
{
    OsString copy = m_value;
    WritePrefsValue(const_cast<CPrefsOsStr*>(this), copy.data(), (copy.size() + 1) * sizeof(wchar_t),
                    kPrefsKindText);
}

// Lists.

void CPrefsUtfStrList::Load()
{
    if (const auto texts = AsTextArray(CPrefsStore::Get().Find(m_key)))
    {
        m_value.clear();
        for (const auto& text : *texts)
            Add(text.c_str());
    }
}

void CPrefsUtfStrList::Save() const
{
    CPrefsStore::Get().Put(m_key, TextArray(m_value));
}

void CPrefsOsStrList::Load()
{
    if (const auto texts = AsTextArray(CPrefsStore::Get().Find(m_key)))
    {
        m_value.clear();
        for (const auto& text : *texts)
            m_value.push_back(Utf8ToOs(std::string_view(text)));
    }
}

void CPrefsOsStrList::Save() const
{
    std::vector<utfstring> texts;
    for (const auto& text : m_value)
        texts.push_back(OsToUtf8(text));
    CPrefsStore::Get().Put(m_key, TextArray(texts));
}

// The recent scans: [text, number] pairs; a mode other than 4 or 5 reads as 4.

void CPrefsVector::Load()
{
    const auto stored = CPrefsStore::Get().Find(m_key);
    if (!stored || stored->GetType() != CStoredValue::Type::kArray)
        return;
    m_value.clear();
    for (const auto& item : stored->GetItems())
    {
        if (item.GetType() != CStoredValue::Type::kArray || item.GetItems().size() != 2)
            continue;
        const auto& text = item.GetItems()[0];
        const auto& number = item.GetItems()[1];
        if (text.GetType() != CStoredValue::Type::kString || number.GetType() != CStoredValue::Type::kInteger)
            continue;
        const int64_t mode = number.GetInteger();
        Add({text.GetString(), mode == 4 || mode == 5 ? mode : 4});
    }
}

void CPrefsVector::Save() const
{
    CStoredValue array = CStoredValue::Array();
    for (const auto& entry : m_value)
        array.Append(
            CStoredValue::Array({CStoredValue::String(entry.m_text), CStoredValue::Integer(entry.m_number)}));
    CPrefsStore::Get().Put(m_key, std::move(array));
}

// Name to number maps: a dictionary of decimal texts.

void CPrefsLongMap::Load()
{
    const auto stored = CPrefsStore::Get().Find(m_key);
    if (!stored || stored->GetType() != CStoredValue::Type::kDict)
        return;
    for (const auto& [name, value] : stored->GetEntries())
        m_value[name] = AsNumber(value).value_or(0);
}

void CPrefsLongMap::Save() const
{
    CStoredValue dict = CStoredValue::Dict();
    for (const auto& [name, number] : m_value)
        dict.Set(name, CStoredValue::String(std::to_string(number)));
    CPrefsStore::Get().Put(m_key, std::move(dict));
}

// Colour sets: "Color<set>-Part<part>" to the decimal text of the part's 32
// bits taken as unsigned.

namespace
{

std::string ColorPartName(int set, int part)
{
    return "Color" + std::to_string(set) + "-Part" + std::to_string(part);
}

} // namespace

void CPrefsColors::Load()
{
    const auto stored = CPrefsStore::Get().Find(m_key);
    if (!stored || stored->GetType() != CStoredValue::Type::kDict)
        return;
    for (int set = 0; set < 4; ++set)
        for (int part = 0; part < 4; ++part)
            if (const CStoredValue* value = stored->Find(ColorPartName(set, part)))
            {
                // The written form is unsigned; anything in 32 bits reads
                // back as the part it was, the rest saturates.
                const int64_t number = AsNumber(*value).value_or(0);
                int32_t result;
                if (number > int64_t(UINT32_MAX))
                    result = INT32_MAX;
                else if (number < INT32_MIN)
                    result = INT32_MIN;
                else
                    result = static_cast<int32_t>(static_cast<uint32_t>(number));
                m_value[set][part] = result;
            }
}

void CPrefsColors::Save() const
{
    CStoredValue dict = CStoredValue::Dict();
    for (int set = 0; set < 4; ++set)
        for (int part = 0; part < 4; ++part)
            dict.Set(ColorPartName(set, part),
                     CStoredValue::String(std::to_string(static_cast<uint32_t>(m_value[set][part]))));
    CPrefsStore::Get().Put(m_key, std::move(dict));
}

// The crash-reporting preference.

int GetCrashReportingPref()
{
    CPrefsLong& value = CrashReportingValue();
    value.m_value = 1;
    int result = 1;
    if (OpenPrefsStore(L"") == 0 && ReadPrefsValue(&value, value.GetData(), value.GetSize(), value.GetKind()))
        result = static_cast<int>(value.m_value);
    ClosePrefsStore();
    return result;
}

void SetCrashReportingPref(int value)
{
    CPrefsLong& setting = CrashReportingValue();
    setting.m_value = value;
    if (OpenPrefsStore(L"") == 0)
        WritePrefsValue(&setting, setting.GetData(), setting.GetSize(), setting.GetKind());
    ClosePrefsStore();
}
