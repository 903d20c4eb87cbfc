// The text analysis of a page's copy over the texts of the PostgreSQL manual
// (postgresql-doc-15's HTML pages, their tags dropped, each text between two
// tags one block element), with the known words of the resources and the
// en-us spelling dictionary (argument 1; 0 without spelling), as a full
// check analyses them.
#include "Checking/SpellChecker.h"
#include "Checking/TextAnalysis.h"
#include "Checking/TextClassification.h"
#include "Foundation/Text/TextConversion.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kManual = "/usr/share/doc/postgresql-doc-15/html";

// The texts between the tags of every page of the manual, a list a page.
const std::vector<std::vector<OsString>>& ManualTexts()
{
    static const std::vector<std::vector<OsString>> pages = []
    {
        std::vector<std::vector<OsString>> read;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(kManual, error))
        {
            if (entry.path().extension() != ".html")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            const OsString page = Utf8ToOs(bytes.str());
            std::vector<OsString> texts;
            size_t at = 0;
            while (at < page.size())
            {
                const size_t open = page.find(L'<', at);
                const size_t end = open == OsString::npos ? page.size() : open;
                if (end > at)
                    texts.push_back(page.substr(at, end - at));
                if (open == OsString::npos)
                    break;
                const size_t close = page.find(L'>', open);
                at = close == OsString::npos ? page.size() : close + 1;
            }
            read.push_back(std::move(texts));
        }
        return read;
    }();
    return pages;
}

void AnalyseManual(benchmark::State& state)
{
    const bool spelling = state.range(0) != 0;
    LoadKnownWordFile(Utf8ToOs(QUORV_BENCH_DATA_DIR "/../../Resources/Text/KnownWords.txt"));
    const std::vector<std::vector<OsString>>& pages = ManualTexts();
    if (pages.empty())
    {
        state.SkipWithError("the PostgreSQL manual (postgresql-doc-15) is not installed");
        return;
    }
    int64_t characters = 0;
    for (auto _ : state)
    {
        for (const std::vector<OsString>& texts : pages)
        {
            CTextAnalysis page;
            page.SetDefaultLanguage("en");
            if (spelling)
                page.EnableSpelling(L"en-us", true);
            page.StartElement(1, TextKind::Root);
            for (const OsString& text : texts)
            {
                page.StartElement(2, TextKind::Block);
                page.AppendText(text);
                benchmark::DoNotOptimize(page.EndElement());
                // The validator writes the misspelt words out at every
                // element boundary.
                page.GetSpellingErrors().clear();
                characters += static_cast<int64_t>(text.size());
            }
            page.EndElement();
            benchmark::DoNotOptimize(page.GetMostFrequentWords(4));
        }
    }
    state.SetItemsProcessed(characters);
    KnownWordTable().clear();
    CSpellChecker::CloseAll();
}
BENCHMARK(AnalyseManual)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
