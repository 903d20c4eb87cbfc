// The rule set's load time at engine start-up: the shipped rule file
// (inflate, parse, read every rule, apply the stored choices), and a
// generated file with many rules to show how loading grows with the file.
#include "Settings/Prefs.h"
#include "Settings/PrefsStore.h"
#include "Settings/RuleSet.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::string& PrivateRoot()
{
    static std::string root;
    return root;
}

// The global settings object reads the settings file while static objects
// are built; point it at a private folder first, so that the benchmark
// never touches the real home.
__attribute__((constructor(101))) void UsePrivateEnvironment()
{
    std::string pattern = "/tmp/quorv-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    PrivateRoot() = pattern;
    std::filesystem::create_directories(pattern + "/tmp");
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
}

struct RemovePrivateRoot
{
    ~RemovePrivateRoot()
    {
        std::error_code ignored;
        std::filesystem::remove_all(PrivateRoot(), ignored);
    }
} s_removePrivateRoot;

void LoadFrom(benchmark::State& state, const OsString& folder)
{
    g_thePrefs.m_rulesDir = folder;
    g_thePrefs.m_ruleSetFile = folder + L"current.ruleset";
    for (auto _ : state)
    {
        g_theRuleSet.Reload();
        benchmark::DoNotOptimize(g_theRuleSet.GetRules().size());
    }
    state.counters["rules"] = static_cast<double>(g_theRuleSet.GetRules().size());
    state.counters["linkRules"] = static_cast<double>(g_theRuleSet.GetParseLinks().size());
    g_theRuleSet.Clear();
}

void BM_LoadShippedRuleSet(benchmark::State& state)
{
    LoadFrom(state, GetBuiltInRulesFolder());
}
BENCHMARK(BM_LoadShippedRuleSet)->Unit(benchmark::kMillisecond);

// A main file of n rules over 40 categories, each rule with two references,
// a help text and a predicate.
void BM_LoadGeneratedRuleSet(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::string xml = "<ruleset version='1'><rules><class classid='GEN' state='0'/>";
    for (int c = 0; c < 40; ++c)
        xml += "<category categoryid='Gen" + std::to_string(c) + "' classid='GEN' state='0'><name>Category " +
               std::to_string(c) + "</name></category>";
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        xml += "<rule ruleid='GenRule" + n + "'><usedby category='Gen" + std::to_string(i % 40) +
               "' priority='2'><reference bookmark='" + n + "'>Reference " + n +
               "</reference></usedby><usedby category='Gen" + std::to_string((i + 7) % 40) +
               "' priority='3'/><desc>Rule number " + n +
               "</desc><detail>Found %s</detail>"
               "<help>Explains *why* rule " +
               n +
               " matters.\n\nAnd what to do.</help>"
               "<predicate filter-any='img @alt'>//img[not(@alt)][" +
               n + "]</predicate></rule>";
    }
    xml += "</rules></ruleset>";
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(xml.data()),
              static_cast<uLong>(xml.size()), 9);
    packed.resize(size);
    const std::filesystem::path folder =
        std::filesystem::path(PrivateRoot()) / ("rules" + std::to_string(count));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "current.ruleset", std::ios::binary) << std::string("QRUL ROT13", 11) << packed;
    LoadFrom(state, folder.wstring() + L"/");
}
BENCHMARK(BM_LoadGeneratedRuleSet)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
