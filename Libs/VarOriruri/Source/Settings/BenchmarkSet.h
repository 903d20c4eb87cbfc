#pragma once
// The history of scan results: lists of benchmarks (recent, by day, by week,
// by month) and a working list, kept as one XML text:
//
//   <benchmarks><recent><benchmark timestamp='…' scope='…' label='…' pages='…' >
//     <issues maxpriority='1' pages='…' pagestotal='…' />…
//     <classes><issues maxpriority='1' classid='…' pages='…' pagestotal='…' />…</classes>
//   </benchmark></recent><day>…</day><week>…</week><month>…</month></benchmarks>
//
// Only the recent list carries class entries. The settings object keeps the
// text under the key "Benchmarks"; a saved document holds it as one string.
#include "Foundation/Archive/PersistentObj.h"
#include "Platform/StringTypes.h"
#include "Settings/Benchmark.h"
#include "Settings/PrefsValue.h"

#include <deque>

class CBenchmarkSet : public CPersistentObj
{
public:
    static constexpr uint32_t kClassTag = MakeClassTag("BSet");
    // Modes of ParseXml and BuildXml.
    static constexpr int kAllLists = 0;    // recent, day, week and month
    static constexpr int kWorkingList = 1; // the working list as "recent"

    CBenchmarkSet() = default;
    ~CBenchmarkSet() override;

    // A document's history: one UTF-8 string (an empty one changes nothing).
    void Read(CObjIStream& in) override;
    void Write(CObjOStream& out) override;
    bool IsValid() const override { return true; }
    uint32_t GetClassTag() const override { return kClassTag; }
    uint16_t GetSchema() const override { return 1; }
    bool CanPreCreate() const override { return false; }

    // The settings store's text, parsed in mode 0 when there is one.
    void Load();
    // The history built in mode 0 becomes the stored text.
    void Save();

    // Reads the records of a history text. In mode 1 the working list is
    // replaced by the recent records; in any other mode the records are
    // appended to the four lists and the working list becomes a copy of the
    // recent one. A text that does not parse adds nothing.
    void ParseXml(const utfstring& text, int mode);
    // The history text: in mode 1 every record of the working list, with
    // classes; otherwise the four lists, only records marked to keep, with
    // classes in the recent list only.
    void BuildXml(utfstring& out, int mode) const;

    CPrefsUtfStr m_text{L"Benchmarks"};
    std::deque<CBenchmark> m_working;
    std::deque<CBenchmark> m_recent;
    std::deque<CBenchmark> m_month;
    std::deque<CBenchmark> m_week;
    std::deque<CBenchmark> m_day;

private:
    static void ReadList(const CXmlNode& document, const wchar_t* xpath, std::deque<CBenchmark>& list);
    static void WriteList(utfstring& out, const char* name, const std::deque<CBenchmark>& list,
                          bool withClasses, bool keptOnly);
};
