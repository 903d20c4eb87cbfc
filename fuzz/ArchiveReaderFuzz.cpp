// libFuzzer target for the archive reader: every input is a document file
// that is opened and whose root is read. Whatever the bytes, the reader must
// end with a thrown number or a graph, never a crash, a hang, a sanitizer
// report or a large allocation; everything it created is deleted afterwards.
//
// The seeds in fuzz/corpus/ArchiveReaderFuzz/ are written by this target:
// with QUORV_FUZZ_SEED_DIR set it writes them into that folder and exits
// (graphs written by the real writer, one file in the other byte order and
// one in the old inline format):
//
//     QUORV_FUZZ_SEED_DIR=fuzz/corpus/ArchiveReaderFuzz build-fuzz/fuzz/ArchiveReaderFuzz
#include "Foundation/ArchiveBuilder.h"
#include "Foundation/ArchiveTestClasses.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

void WriteGraph(const std::filesystem::path& path, int nodes, bool withLeaves)
{
    std::vector<std::unique_ptr<CPersistentObj>> owned;
    std::vector<CTestNode*> graph;
    for (int i = 0; i < nodes; ++i)
    {
        auto node = std::make_unique<CTestNode>();
        node->m_id = i;
        node->m_name = "node \xC3\xA9" + std::to_string(i);
        graph.push_back(node.get());
        owned.push_back(std::move(node));
    }
    CTestLeaf* previous = nullptr;
    for (int i = 0; i < nodes; ++i)
    {
        CTestNode* node = graph[i];
        node->m_links = {graph[(i + 1) % nodes], graph[(i * 7) % nodes], nullptr};
        node->m_peer = graph[(i + nodes - 1) % nodes];
        if (withLeaves && i % 2 == 0)
        {
            auto leaf = std::make_unique<CTestLeaf>();
            leaf->m_int = i;
            leaf->m_narrow = "leaf";
            leaf->m_utf8 = "\xE2\x82\xAC";
            leaf->m_blob = {1, 2, 3};
            leaf->m_rect = {-1, 2, 3, 4};
            leaf->m_next = previous;
            previous = leaf.get();
            node->m_leaf = leaf.get();
            owned.push_back(std::move(leaf));
        }
    }
    CObjOStream out;
    out.SetCodes(kSiteDocumentCodes);
    out.Open(path.wstring(), graph.empty() ? 0 : graph[0]->CountObjects());
    out.WriteObject(graph.empty() ? nullptr : graph[0]);
    out.WriteObjects();
}

void WriteSeeds(const std::filesystem::path& folder)
{
    WriteGraph(folder / "seed-graph.site", 6, true);
    WriteGraph(folder / "seed-nodes.site", 3, false);
    WriteGraph(folder / "seed-empty.site", 0, false);

    ArchiveBuilder swapped(true);
    swapped.Int(1);
    const uint32_t node = swapped.Begin(kTestNodeTag, kTestNodeSchema);
    for (const uint32_t value : {7u, 0u, 1u, 1u, 1u, 0u})
        swapped.Int(value);
    swapped.End(node);
    WriteBytesToFile(folder / "seed-swapped.site", swapped.Finish());

    ArchiveBuilder inline1;
    inline1.m_version = 1;
    const uint32_t first = inline1.BeginInline(kTestNodeTag, kTestNodeSchema);
    for (const uint32_t value : {1u, 0u, 1u})
        inline1.Int(value);
    const uint32_t second = inline1.BeginInline(kTestNodeTag, 2);
    for (const uint32_t value : {2u, 0u, 0u, 0u})
        inline1.Int(value);
    inline1.End(second);
    inline1.Int(second);
    inline1.Int(0);
    inline1.End(first);
    WriteBytesToFile(folder / "seed-format1.site", inline1.Finish());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    WriteSeedsWhenAsked("archive fuzz", WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path path = WriteFuzzInput("archive", data, size);
    CObjIStream in;
    try
    {
        in.SetExpectedCodes(kSiteDocumentCodes);
        in.Open(path.wstring());
        in.ReadObject();
        // Whatever follows the root is read as more references.
        for (int i = 0; i < 4 && in.GetRemaining() >= 4; ++i)
            in.ReadObject();
        in.Close();
    }
    catch (long)
    {
    }
    return 0;
}
