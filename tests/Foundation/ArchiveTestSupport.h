#pragma once
// Shared pieces of the archive tests: a private folder, reading a file with
// everything it created deleted afterwards, and the number a call throws.
#include "Foundation/ArchiveBuilder.h"
#include "Foundation/ArchiveTestClasses.h"
#include "Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// The number a call throws, 0 when it throws none.
template <class Function> long ThrownCode(Function&& function)
{
    try
    {
        function();
    }
    catch (long code)
    {
        return code;
    }
    return 0;
}

// An opened reader; the objects it made go with it.
struct ReadArchive
{
    CObjIStream m_in;
};

class ArchiveFixture : public ::testing::Test
{
protected:
    std::filesystem::path PathOf(const std::string& name) const { return m_home.Root() / name; }

    // Writes the bytes to a file and reads the root from it; returns the
    // number thrown (0 for none). Whatever was read is deleted.
    long ReadCode(const std::string& bytes, uint64_t codes = kSiteDocumentCodes)
    {
        const auto path = PathOf("built.site");
        WriteBytesToFile(path, bytes);
        ReadArchive read;
        return ThrownCode(
            [&]
            {
                read.m_in.SetExpectedCodes(codes);
                read.m_in.Open(path.wstring());
                read.m_in.ReadObject();
                read.m_in.Close();
            });
    }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TestHome m_home;
};
