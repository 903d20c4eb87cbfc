// Building a page's annotated copy through the page validator: a page of
// 2,000 elements (sections of list items with links, ten levels deep at
// most) with attributes and text, as a type validator writes it; and the
// page-filter test of 200 link rules against the finished page.
#include "Checking/Validator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int kSections = 100;
// An item is a list element with a link in it, so a section has 3 + 2 * 6 = 15 elements.
// BM_BuildCopy repeats this sum by hand and has to follow any change to the markup in WritePage.
constexpr int kItemsPerSection = 6;

// Writes one page into the validator's copy.
void WritePage(CValidator& validator)
{
    // The copy is opened before the first element and closed after the last. EndElement takes no
    // name, so nesting rests on one end call for each start, innermost first.
    validator.OpenCopy(nullptr, ValidatorPass::Downloaded);
    int line = 1;
    validator.StartElement(L"html", ++line, 1, 0, 0);
    validator.StartElement(L"body", ++line, 1, 0, 0);
    for (int section = 0; section < kSections; ++section)
    {
        validator.StartElement(L"div", ++line, 3, 0, 0);
        validator.SetAttribute(L"class", L"section");
        validator.StartElement(L"h2", ++line, 5, 0, 0);
        validator.AppendText(L"Section heading with a few words");
        validator.EndElement(line, 40, 0);
        validator.StartElement(L"ul", ++line, 5, 0, 0);
        for (int item = 0; item < kItemsPerSection; ++item)
        {
            validator.StartElement(L"li", ++line, 7, 0, 0);
            // The link stays on its item's line, hence no increment.
            validator.StartElement(L"a", line, 11, 0, 0);
            validator.SetAttribute(L"href", L"/docs/page" + std::to_wstring(item) + L".html");
            validator.SetAttribute(L"rel", L"next");
            validator.AppendText(L"Link text ");
            // A second piece of text for the same link, so appending to existing text is measured
            // too.
            validator.AppendText(L"of the item");
            validator.EndElement(line, 60, 0);
            validator.EndElement(line, 65, 0);
        }
        validator.EndElement(++line, 5, 0);
        validator.EndElement(++line, 3, 0);
    }
    validator.EndElement(++line, 1, 0);
    validator.EndElement(++line, 1, 0);
    validator.CloseCopy();
}

void BM_BuildCopy(benchmark::State& state)
{
    int64_t elements = 0;
    for (auto _ : state)
    {
        // A new validator each round keeps pages from piling up; making and destroying it is part
        // of the time.
        CValidator validator;
        WritePage(validator);
        benchmark::DoNotOptimize(validator.GetDocument().GetDoc());
        elements += 3 + kSections * (3 + 2 * kItemsPerSection);
    }
    // The count is summed over all rounds, so a plain rate divides it by the whole time.
    state.counters["elements/s"] =
        benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildCopy)->Unit(benchmark::kMicrosecond);

void BM_MayMatch(benchmark::State& state)
{
    CValidator validator;
    // The page is finished and the rules are parsed before the loop, which leaves only the filter
    // tests in the timing.
    WritePage(validator);
    std::vector<RuleFilterKeys> rules(200);
    // Rule 7 reads "element7 @attribute7 @rel=value7". The page has no such element or attribute,
    // and its rel is always "next", so no rule truly fits it.
    for (size_t i = 0; i < rules.size(); ++i)
        CRule::ParseFilterKeys(L"element" + std::to_wstring(i) + L" @attribute" + std::to_wstring(i) +
                                   L" @rel=value" + std::to_wstring(i),
                               rules[i]);
    int64_t tests = 0;
    for (auto _ : state)
    {
        int matches = 0;
        for (const RuleFilterKeys& keys : rules)
            matches += CValidator::MayMatch(validator.GetPageFilter(), keys);
        benchmark::DoNotOptimize(matches);
        // One round tests 200 rules: the reported time is for all of them, the counter for single
        // rules.
        tests += static_cast<int64_t>(rules.size());
    }
    state.counters["rules/s"] = benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MayMatch);

} // namespace

BENCHMARK_MAIN();
