// Saving and opening a large document: 16,072 objects that hold a million
// small references between them, the size of a big crawl's web. Reports the
// time per save and per open, the file's size and the peak memory of each
// operation: the most bytes held through operator new while it runs beside
// what was held before it, and the process's peak resident size
// (getrusage). Opening runs first, on a heap that never held the graph.
#include "Foundation/Archive/ArchiveFile.h"
#include "Foundation/Archive/ObjIStream.h"
#include "Foundation/Archive/ObjOStream.h"
#include "Foundation/Archive/PersistentObj.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kObjects = 16072;
constexpr int kReferences = 1000000;

class CBenchNode : public CPersistentObj
{
public:
    void Read(CObjIStream& in) override
    {
        m_id = in.ReadInt();
        ReadColl(in, m_links);
    }
    void Write(CObjOStream& out) override
    {
        out.WriteInt(m_id);
        WriteColl(out, m_links);
    }
    long CountObjects() const override { return m_count; }
    uint32_t GetClassTag() const override { return MakeClassTag("BNod"); }
    uint16_t GetSchema() const override { return 1; }

    int32_t m_id = 0;
    long m_count = 1;
    std::vector<CBenchNode*> m_links;
};
CPersistentClass<CBenchNode> s_benchNodeClass;

// The graph: every object refers to the next ones in a ring, spread out.
std::vector<std::unique_ptr<CBenchNode>> MakeGraph()
{
    std::vector<std::unique_ptr<CBenchNode>> nodes;
    for (int i = 0; i < kObjects; ++i)
    {
        nodes.push_back(std::make_unique<CBenchNode>());
        nodes.back()->m_id = i;
    }
    for (int r = 0; r < kReferences; ++r)
    {
        // The first round links each object to the next (a ring), later
        // rounds further and further away.
        const int from = r % kObjects;
        const int round = r / kObjects;
        const int to = static_cast<int>((from + 1 + int64_t{round} * 257) % kObjects);
        nodes[from]->m_links.push_back(nodes[to].get());
    }
    nodes[0]->m_count = kObjects;
    return nodes;
}

// Bytes held through operator new, and the most held since the last reset:
// exact for the engine's objects, tables and strings, unlike the resident
// size, which the allocator's caching blurs.
std::atomic<int64_t> s_heapBytes{0};
std::atomic<int64_t> s_heapPeak{0};

void ResetHeapPeak()
{
    s_heapPeak.store(s_heapBytes.load());
}

double Megabytes(int64_t bytes)
{
    return static_cast<double>(bytes) / (1 << 20);
}

class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorv-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path File() const { return m_folder / "bench.site"; }

private:
    std::filesystem::path m_folder;
};

void SetMemoryCounters(benchmark::State& state, int64_t baseBytes)
{
    state.counters["heap_base_MB"] = Megabytes(baseBytes);
    state.counters["heap_peak_MB"] = Megabytes(s_heapPeak.load());
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenArchive(benchmark::State& state)
{
    BenchFolder folder;
    // Written by a child process, so that this one's heap holds nothing of
    // the graph before the file is opened.
    const pid_t child = fork();
    if (child == 0)
    {
        SaveArchive(folder.File().wstring(), kSiteDocumentCodes, MakeGraph()[0].get());
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        state.SkipWithError("writing the archive failed");
        return;
    }
    const int64_t baseBytes = s_heapBytes.load();
    ResetHeapPeak();
    for (auto _ : state)
    {
        CObjIStream in;
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(folder.File().wstring());
        benchmark::DoNotOptimize(in.ReadObject());
        in.Close();
    }
    SetMemoryCounters(state, baseBytes);
    state.counters["objects"] = kObjects;
    state.counters["references"] = kReferences;
}
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond);

void BM_SaveArchive(benchmark::State& state)
{
    BenchFolder folder;
    const auto graph = MakeGraph();
    const int64_t baseBytes = s_heapBytes.load();
    ResetHeapPeak();
    for (auto _ : state)
        SaveArchive(folder.File().wstring(), kSiteDocumentCodes, graph[0].get());
    SetMemoryCounters(state, baseBytes);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(folder.File())) / (1 << 20);
    state.counters["objects"] = kObjects;
    state.counters["references"] = kReferences;
}
BENCHMARK(BM_SaveArchive)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(size_t size)
{
    void* memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    const int64_t now = s_heapBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(memory))) +
                        static_cast<int64_t>(malloc_usable_size(memory));
    int64_t peak = s_heapPeak.load();
    while (now > peak && !s_heapPeak.compare_exchange_weak(peak, now))
    {
    }
    return memory;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept
{
    if (!memory)
        return;
    s_heapBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)));
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    operator delete(memory);
}
#pragma GCC diagnostic pop

BENCHMARK_MAIN();
