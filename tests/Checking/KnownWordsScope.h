#pragma once
// Loads the program's known-word list for a test and restores the table the
// process had.
#include "Checking/TextClassification.h"
#include "Settings/PrefsStore.h"

#include <utility>

class KnownWordsScope
{
public:
    KnownWordsScope() : m_saved(KnownWordTable())
    {
        m_loaded = LoadKnownWordFile(GetResourcesFolder() + L"Text/KnownWords.txt");
    }
    ~KnownWordsScope() { KnownWordTable() = std::move(m_saved); }
    KnownWordsScope(const KnownWordsScope&) = delete;
    KnownWordsScope& operator=(const KnownWordsScope&) = delete;

    bool Loaded() const { return m_loaded; }

private:
    CWordMap<uint32_t> m_saved;
    bool m_loaded = false;
};
