/*
 * Saves cairo images as PNG files below a temporary home folder and checks both the file and the
 * error path. MakeImage supplies a painted surface, and WriteErrorOf turns an error thrown by
 * pointer into an owned object the tests can inspect. The log fixture provides the folder and the
 * log that one test reads back.
 */
#include "Foundation/BitmapFile.h"
#include "Foundation/Error.h"
#include "Foundation/LogTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace
{

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface MakeImage(int width, int height)
{
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    cairo_paint(cr);
    // The context holds its own reference to the surface; dropping it here leaves the caller with
    // the sole one, which the reference count check relies on.
    cairo_destroy(cr);
    return image;
}

// Runs the call and returns the CWriteError it threw (null when none).
std::unique_ptr<CWriteError> WriteErrorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (CError* error)
    {
        auto* writeError = dynamic_cast<CWriteError*>(error);
        // Another kind of CError is released here and then reported as null, so a non-null result
        // means a CWriteError was thrown.
        if (!writeError)
            CError::Release(error);
        return std::unique_ptr<CWriteError>(writeError);
    }
    return nullptr;
}

using BitmapFileTest = LogFixture;

TEST_F(BitmapFileTest, SavesAPngUnderThePathWithItsExtension)
{
    const Surface image = MakeImage(11, 7);
    // The name has no extension; SavePngFile appends ".png".
    const auto path = m_home.Root() / "errIcon4";
    SavePngFile(image.get(), path.wstring().c_str());
    const auto saved = m_home.Root() / "errIcon4.png";
    ASSERT_TRUE(std::filesystem::exists(saved));
    Surface read(cairo_image_surface_create_from_png(saved.c_str()), cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(read.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read.get()), 11);
    EXPECT_EQ(cairo_image_surface_get_height(read.get()), 7);
    // The image still belongs to its maker.
    EXPECT_EQ(cairo_surface_get_reference_count(image.get()), 1u);
}

TEST_F(BitmapFileTest, AFileThatCannotBeOpenedIsAWriteErrorWithThePath)
{
    // Logging must run before the save, since the failed open is looked up in the log afterwards.
    g_theLog.Start(kLogAll);
    const Surface image = MakeImage(2, 2);
    const auto path = m_home.Root() / "missing" / "map";
    const auto error = WriteErrorOf([&] { SavePngFile(image.get(), path.wstring().c_str()); });
    ASSERT_NE(error, nullptr);
    // The error carries the name with the extension, as it was opened, and ENOENT appears in the
    // log line as 2.
    EXPECT_EQ(error->GetPath(), path.wstring() + L".png");
    EXPECT_EQ(error->GetCode(), ENOENT);
    EXPECT_NE(ReadWholeFile(LogPath()).find("CFileHandle::fopen " + path.string() + ".png failed 2"),
              std::string::npos);
}

TEST_F(BitmapFileTest, NoImageOrABrokenImageIsAWriteError)
{
    const auto path = m_home.Root() / "none";
    EXPECT_NE(WriteErrorOf([&] { SavePngFile(nullptr, path.wstring().c_str()); }), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_home.Root() / "none.png"));

    // A surface in an error state cannot be written; no partial file stays.
    Surface broken(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1), cairo_surface_destroy);
    // With a negative size cairo returns a surface object in an error state, not null, so this
    // case differs from the null image above.
    ASSERT_NE(cairo_surface_status(broken.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_NE(
        WriteErrorOf([&] { CPngFile(broken.get()).Save((m_home.Root() / "broken.png").wstring().c_str()); }),
        nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_home.Root() / "broken.png"));
}

} // namespace
