// Builds the annotated copy of every HTML file of a folder with the page
// validator, as a crawl's page check does, without the crawl: the files are
// pages of one site at http://127.0.0.1/, read by the link extractor first
// (doc type, XML declaration, charset and links, not timed) and then parsed
// into their copies (markup validation, copy building and text analysis,
// timed). Prints the pages, the seconds and processor seconds the copies
// took, the crawl's "validate" stage time and peak memory.
//
//     validate <folder> [--runs N] [--dump FOLDER] [--user-settings]
//
// --dump writes, for every page of the last run, what the copy building
// produced (the copy, the validator's issues, the page's links, title and
// text hash) into a file of the folder, so that two builds' results can be
// compared with diff -r. The rule set is the program's own, as in
// bench/crawl --check.
#include "BenchCrawlSupport.h"
#include "Checking/Validator.h"
#include "Crawl/Link.h"
#include "Crawl/Page.h"
#include "Crawl/Site.h"
#include "Crawl/Web.h"
#include "Foundation/LogContext.h"
#include "Foundation/Text/TextConversion.h"
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/Rule.h"
#include "Settings/RuleSet.h"

#include <libxml/tree.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: validate <folder> [--runs N] [--dump FOLDER] [--user-settings]\n");
    return 2;
}

constexpr const char* kSiteAddress = "http://127.0.0.1/";

// The processor time of the whole process (every thread) so far.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time)
    { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Everything the copy building of one page produced, as text.
void DumpPage(CValidator& validator, CPage& page, const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::binary);
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(validator.GetDocument().GetDoc(), &text, &size);
    if (text)
        out.write(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    out << "\ntitle " << page.Title() << "\ntext hash";
    for (const uint8_t byte : page.m_textHash)
        out << ' ' << static_cast<int>(byte);
    out << '\n';
    for (const auto& link : page.m_linksOut)
        out << "link " << static_cast<int>(link->m_type) << ' ' << link->m_position << ' ' << link->Url()
            << '\n';
    for (const auto& [id, issue] : validator.GetIssueMap())
    {
        out << "issue " << id;
        for (const uint64_t location : issue.GetLocations())
            out << ' ' << location;
        for (const utfstring& message : issue.m_texts)
            out << " | " << message;
        out << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::filesystem::path folder = argv[1];
    int runs = 1;
    std::filesystem::path dump;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--user-settings")
            continue;
        if (i + 1 >= argc)
            return Usage();
        if (option == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (option == "--dump")
            dump = argv[++i];
        else
            return Usage();
    }
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".html")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty())
    {
        std::fprintf(stderr, "validate: no .html files in %s\n", folder.c_str());
        return 1;
    }
    if (!dump.empty())
        std::filesystem::create_directories(dump);

    CBenchHost host;
    g_thePrefs.m_useJavaScript.m_value = 2;
    g_thePrefs.m_rulesDir = GetBuiltInRulesFolder();
    g_thePrefs.m_ruleSetFile = g_thePrefs.m_rulesDir + L"current.ruleset";
    g_theRuleSet.Clear();
    g_theRuleSet.Init();
    // The stage timers run while a log is kept.
    g_theLog.Start(kLogTiming);

    double seconds = 0;
    double cpu = 0;
    for (int run = 0; run < runs; ++run)
    {
        g_theWeb.Clear();
        CLink& start =
            *g_theWeb.AdoptStartLink(std::make_unique<CLink>(nullptr, kSiteAddress, CLink::typeLink));
        CPage* home = g_theWeb.AddSite(start)->AddPage(start);
        for (const std::filesystem::path& file : files)
        {
            auto* link = new CLink(home, (kSiteAddress + file.filename().string()).c_str(), CLink::typeLink);
            home->m_linksOut.push_back(std::unique_ptr<CLink>(link));
            CPage* page = home->m_site->AddPage(*link);
            page->m_headers.SetStatus(200);
            page->m_headers.m_mimeType = "text/html";
            page->m_localFile = Utf8ToOs(file.string());
            CValidator validator;
            page->ParseFile(page->m_localFile, &validator, 0);
            validator.SetMode(ValidatorMode::PageCheck);
            const auto began = std::chrono::steady_clock::now();
            const double cpuBefore = CpuSeconds();
            validator.ParsePage(page, ValidatorPass::Downloaded);
            cpu += CpuSeconds() - cpuBefore;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            if (!dump.empty() && run + 1 == runs)
                DumpPage(validator, *page, dump / (file.filename().string() + ".txt"));
        }
    }
    const long pages = static_cast<long>(files.size()) * runs;
    std::printf("pages\t%ld\n", pages);
    std::printf("seconds\t%.3f\n", seconds);
    std::printf("cpu seconds\t%.3f\n", cpu);
    std::printf("ms/page\t%.3f\n", pages ? 1000.0 * seconds / static_cast<double>(pages) : 0.0);
    std::printf("stage validate\t%ld ms\n",
                static_cast<long>(g_theWeb.GetTimer(WebTimer::ParseValidator).GetMilliseconds()));
    std::printf("peak memory\t%ld KB\n", PeakResidentKb());
    g_theLog.Stop();
    g_theWeb.Clear();
    ClosePrefsStore();
    g_theRuleSet.Clear();
    return 0;
}
