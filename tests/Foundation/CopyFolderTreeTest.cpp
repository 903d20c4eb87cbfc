/*
 * Builds a small nested folder, copies it with CopyFolderTree and looks for the files at both
 * levels, then copies from a source that does not exist.
 */
#include "Foundation/Files/FolderUtilities.h"
#include "Foundation/Text/TextConversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(CopyFolderTree, CopiesNestedFilesAndToleratesAMissingSource)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("quorv-copytree-" + std::to_string(getpid()));
    // An earlier process with the same id may have left files.
    fs::remove_all(root);
    fs::create_directories(root / "src/thumbnails");
    std::ofstream(root / "src/map.htm") << "map";
    std::ofstream(root / "src/thumbnails/a.png") << "png";

    CopyFolderTree(Utf8ToOs((root / "src").string()).c_str(), Utf8ToOs((root / "dst").string()).c_str());
    EXPECT_TRUE(fs::exists(root / "dst/map.htm"));
    EXPECT_TRUE(fs::exists(root / "dst/thumbnails/a.png"));

    // A missing source is not an exception for the caller.
    CopyFolderTree(Utf8ToOs((root / "missing").string()).c_str(), Utf8ToOs((root / "dst2").string()).c_str());
    fs::remove_all(root);
}
