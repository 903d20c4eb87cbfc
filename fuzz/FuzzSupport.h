#pragma once
// What the fuzz targets of stored documents share: the file each input is
// written to, and the mode in which a target writes its seeds and exits.
#include "Foundation/ArchiveBuilder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The file of this process that holds the input being read, in memory
// (/dev/shm) when there is such a folder.
inline std::filesystem::path FuzzInputPath(const std::string& name)
{
    const std::filesystem::path folder =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return folder / ("quorv-" + name + "-fuzz-" + std::to_string(getpid()) + ".site");
}

// Writes the input's bytes to the target's file and returns its path.
inline std::filesystem::path WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size)
{
    static const std::filesystem::path path = FuzzInputPath(name);
    WriteBytesToFile(path, std::string(reinterpret_cast<const char*>(data), size));
    return path;
}

// With QUORV_FUZZ_SEED_DIR set: makes that folder, has the writer write the
// seeds into it and ends the process (with 1 when the writer threw a
// number). Without it, does nothing.
template <class Writer> void WriteSeedsWhenAsked(const char* target, Writer&& writer)
{
    const char* folder = std::getenv("QUORV_FUZZ_SEED_DIR");
    if (!folder || !*folder)
        return;
    std::filesystem::create_directories(folder);
    try
    {
        writer(std::filesystem::path(folder));
    }
    catch (long code)
    {
        std::fprintf(stderr, "%s: writing the seeds failed with %ld\n", target, code);
        std::exit(1);
    }
    std::exit(0);
}
