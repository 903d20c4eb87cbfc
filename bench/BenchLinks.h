#pragma once
// The links the URL benchmarks parse: each href of bench/data/postgresql-links.tsv
// (one a line: the page's file name, a tab, the href) with the address of its
// page as the base. Shared by UrlParserBench and the ada add-on, which is built
// on its own, so this header needs nothing but the standard library.
#include <fstream>
#include <string>
#include <vector>

struct BenchLink
{
    std::string input;
    std::string base; // empty: no base
};

inline std::vector<BenchLink> ReadBenchLinks(const std::string& file)
{
    std::vector<BenchLink> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            out.push_back(
                {line.substr(tab + 1), "https://www.postgresql.org/docs/15/" + line.substr(0, tab)});
    }
    return out;
}
