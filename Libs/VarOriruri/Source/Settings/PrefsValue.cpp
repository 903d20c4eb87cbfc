// The list operations of the settings values; loading and saving live with
// the settings store.
#include "Settings/PrefsValue.h"

utfstring& CPrefsUtfStrList::Add(const char* text)
{
    return m_value.emplace_back(text ? text : "");
}

const char* CPrefsUtfStrList::GetAt(size_t n) const
{
    return n < m_value.size() ? m_value[n].c_str() : nullptr;
}

void CPrefsOsStrList::Add(const wchar_t* text)
{
    m_value.emplace_back(text ? text : L"");
}

const wchar_t* CPrefsOsStrList::GetAt(size_t n) const
{
    return n < m_value.size() ? m_value[n].c_str() : nullptr;
}
