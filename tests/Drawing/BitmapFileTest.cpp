/*
 * Checks saving cairo images as PNG, loading PNG and JPEG files, and loading resource bitmaps that
 * may have an SVG beside them. Files are written below the fixture's home folder and then judged
 * from outside: cairo reads them back, pngfix inspects them, or the test looks at what is left on
 * disk. Failures arrive as thrown CError pointers that somebody must release, so two helpers run a
 * call and turn the throw into a value to compare. The log has to be started before a call whose
 * log line a test wants to find.
 */
#include "Drawing/BitmapFile.h"
#include "Drawing/DrawBitmap.h"
#include "Drawing/DrawingTestSupport.h"
#include "Foundation/Error.h"
#include "Foundation/LogTestSupport.h"
#include "Settings/Prefs.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The image is opaque red, 0xFF0000 below the alpha byte, which the pixel checks further down rely
// on. The caller owns the surface.
Surface MakeImage(int width, int height)
{
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    cairo_paint(cr);
    // cairo_create took a reference of its own on the surface. Dropping it here brings the count
    // back to 1, the value the first test expects after saving.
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
        // An error of another class is released here and reported as null, so to the caller it
        // looks the same as no error.
        if (!writeError)
            CError::Release(error);
        // Ownership passes to the caller, so path and code can still be read after the catch block
        // has ended.
        return std::unique_ptr<CWriteError>(writeError);
    }
    return nullptr;
}

using BitmapFileTest = LogFixture;

TEST_F(BitmapFileTest, SavesAPngUnderThePathWithItsExtension)
{
    const Surface image = MakeImage(11, 7);
    const auto path = m_home.Root() / "errIcon4";
    // The path goes in without an extension, and SavePngFile appends ".png". Width and height
    // differ so that swapping them would show.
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
    g_theLog.Start(kLogAll);
    const Surface image = MakeImage(2, 2);
    // The folder "missing" is not created, so opening the file fails with ENOENT. That is the 2 at
    // the end of the expected log line.
    const auto path = m_home.Root() / "missing" / "map";
    const auto error = WriteErrorOf([&] { SavePngFile(image.get(), path.wstring().c_str()); });
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetPath(), path.wstring() + L".png");
    EXPECT_EQ(error->GetCode(), ENOENT);
    EXPECT_NE(ReadWholeFile(LogPath()).find("CFileHandle::fopen " + path.string() + ".png failed 2"),
              std::string::npos);
}

TEST_F(BitmapFileTest, NoImageOrABrokenImageIsAWriteError)
{
    const auto path = m_home.Root() / "none";
    // A null image has to be reported as a write error and must leave no "none.png" behind.
    EXPECT_NE(WriteErrorOf([&] { SavePngFile(nullptr, path.wstring().c_str()); }), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_home.Root() / "none.png"));

    // A surface in an error state cannot be written; no partial file stays.
    Surface broken(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1), cairo_surface_destroy);
    // For a negative size cairo returns a surface in an error state, not a null pointer, so a null
    // check alone would let it through.
    ASSERT_NE(cairo_surface_status(broken.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_NE(
        WriteErrorOf([&] { CPngFile(broken.get()).Save((m_home.Root() / "broken.png").wstring().c_str()); }),
        nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_home.Root() / "broken.png"));
}

// The code a call threw as a CError, 0 when it threw none.
long ErrorCodeOf(const std::function<void()>& call)
{
    // Takes a CError of any class, unlike WriteErrorOf. As 0 stands for "nothing thrown", an error
    // whose own code is 0 could not be told apart.
    try
    {
        call();
    }
    catch (CError* error)
    {
        // The code is copied out first because the error may not be touched after its release.
        const long code = error->GetCode();
        CError::Release(error);
        return code;
    }
    return 0;
}

// A JPEG file of a grey image, written with libjpeg's encoder.
void WriteJpeg(const std::filesystem::path& path, int width, int height)
{
    FILE* file = fopen(path.c_str(), "wb");
    // A failed ASSERT leaves just this helper, not the test that called it. It also needs a
    // function returning void, so the helper cannot hand back a result.
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which already reports its
    // errors through it.
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    jpeg_stdio_dest(&encoder, file);
    encoder.image_width = static_cast<JDIMENSION>(width);
    encoder.image_height = static_cast<JDIMENSION>(height);
    encoder.input_components = 3;
    encoder.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so the colour space has to be set before this
    // call.
    jpeg_set_defaults(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    // One row of three samples per pixel serves for the whole image: a width of 6 gives 18 bytes.
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3, 128);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (encoder.next_scanline < encoder.image_height)
    {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    // Finishing writes the remaining data to the file, so fclose has to wait until after it.
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    fclose(file);
}

TEST_F(BitmapFileTest, WrittenPngsPassPngfix)
{
    const Surface image = MakeImage(40, 30);
    const auto path = m_home.Root() / "checked";
    SavePngFile(image.get(), path.wstring().c_str());
    EXPECT_EQ(RunTool("pngfix '" + path.string() + ".png'"), 0);

    // A bitmap context is written with its current contents.
    cairo_t* canvas = cairo_create(image.get());
    cairo_set_source_rgb(canvas, 0.0, 0.0, 1.0);
    cairo_rectangle(canvas, 0, 0, 10, 10);
    cairo_fill(canvas);
    const auto fromCanvas = m_home.Root() / "canvas.png";
    // CPngFile takes the full file name, extension included, where SavePngFile adds the extension
    // itself.
    CPngFile(canvas).Save(fromCanvas.wstring());
    cairo_destroy(canvas);
    EXPECT_EQ(RunTool("pngfix '" + fromCanvas.string() + "'"), 0);
    Surface read(cairo_image_surface_create_from_png(fromCanvas.c_str()), cairo_surface_destroy);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(read.get()));
    // A pixel is 0xAARRGGBB, and the mask drops the alpha byte. Pixel 0 lies in the blue square;
    // pixel 39, the last of the first 40-pixel row, lies right of it and is still red.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[39] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(BitmapFileTest, AFailedSaveKeepsThePreviousFile)
{
    const auto path = m_home.Root() / "kept.png";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the saves are tried.
    std::ofstream(path) << "previous";
    // The base class writes no format.
    EXPECT_EQ(ErrorCodeOf([&] { CBitmapFile(MakeImage(2, 2).get()).Save(path.wstring()); }), 0xE000A);
    // Nothing to write.
    EXPECT_NE(ErrorCodeOf([&] { CPngFile().Save(path.wstring()); }), 0);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
    // No temporary file stays beside it.
    for (const auto& entry : std::filesystem::directory_iterator(m_home.Root()))
        EXPECT_TRUE(entry.path() == path ||
                    entry.path().filename().string().find("kept") == std::string::npos)
            << entry.path();
}

TEST_F(BitmapFileTest, LoadReadsPngAndJpegByName)
{
    const auto png = m_home.Root() / "image.png";
    // The temporary surface lives until the end of the full statement, so the pointer from get()
    // stays valid during the save.
    SavePngFile(MakeImage(5, 4).get(), (m_home.Root() / "image").wstring().c_str());
    const auto jpeg = m_home.Root() / "photo.jpg";
    WriteJpeg(jpeg, 6, 3);

    const struct
    {
        std::filesystem::path path;
        int width, height;
    } loads[] = {{png, 5, 4}, {jpeg, 6, 3}};
    for (const auto& load : loads)
    {
        CBitmapFile file;
        file.Load(load.path.wstring());
        // Detaching hands the image to the test, which has to release it below.
        DrawnImage* image = file.DetachImage();
        ASSERT_NE(image, nullptr) << load.path;
        EXPECT_EQ(cairo_image_surface_get_width(image), load.width);
        EXPECT_EQ(cairo_image_surface_get_height(image), load.height);
        ReleaseImage(image);
    }

    // The name decides, case-sensitively; a file that cannot be read or
    // decoded gives no image and no error.
    EXPECT_EQ(ErrorCodeOf([&] { CBitmapFile().Load((m_home.Root() / "IMAGE.PNG").wstring()); }), 0xE000A);
    // No notes.txt exists, yet the result is the error code and not the 0 that missing.png gives
    // below. The name is therefore judged before the file matters.
    EXPECT_EQ(ErrorCodeOf([&] { CBitmapFile().Load((m_home.Root() / "notes.txt").wstring()); }), 0xE000A);
    std::filesystem::copy_file(png, m_home.Root() / "image.png.bak");
    CBitmapFile renamed;
    // ".png" followed by a further extension still counts as a PNG name.
    renamed.Load((m_home.Root() / "image.png.bak").wstring());
    EXPECT_NE(renamed.GetImage(), nullptr);
    for (const char* name : {"missing.png", "missing.jpeg", "broken.jpg", "broken.png"})
    {
        std::ofstream(m_home.Root() / "broken.jpg") << "\xFF\xD8\xFF not really";
        std::ofstream(m_home.Root() / "broken.png") << "\x89PNG not really";
        CBitmapFile file;
        EXPECT_EQ(ErrorCodeOf([&] { file.Load((m_home.Root() / name).wstring()); }), 0) << name;
        EXPECT_EQ(file.GetImage(), nullptr) << name;
    }
}

TEST_F(BitmapFileTest, ResourceBitmapsFindTheirVectorTwins)
{
    g_theLog.Start(kLogAll);
    CDrawBitmap twin;
    twin.LoadResourceBitmap(L"Map/iconPDF.png", true);
    EXPECT_FALSE(twin.IsEmpty());
    EXPECT_EQ(twin.m_resourcePath, g_thePrefs.m_resDir + L"Map/iconPDF.png");
    // The twin has the same name with .svg in place of .png. With true as second argument the name
    // is taken below the resource folder.
    EXPECT_EQ(twin.m_svgPath, g_thePrefs.m_resDir + L"Map/iconPDF.svg");
    int64_t width = 0;
    int64_t height = 0;
    twin.GetSize(width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);

    // A copy shares the image; releasing one keeps the other's.
    CDrawBitmap copy = twin;
    EXPECT_EQ(copy.m_image, twin.m_image);
    twin.Release();
    EXPECT_TRUE(twin.m_resourcePath.empty());
    EXPECT_FALSE(copy.IsEmpty());

    // No twin beside the file, and a folder with a dot in its name.
    const auto folder = m_home.Root() / "icons.v2";
    std::filesystem::create_directories(folder);
    SavePngFile(MakeImage(3, 3).get(), (folder / "plain").wstring().c_str());
    CDrawBitmap plain;
    plain.LoadResourceBitmap((folder / "plain.png").wstring(), false);
    EXPECT_FALSE(plain.IsEmpty());
    EXPECT_TRUE(plain.m_svgPath.empty());
    CDrawBitmap extensionless;
    extensionless.LoadResourceBitmap((folder / "plain").wstring(), false);
    EXPECT_TRUE(extensionless.IsEmpty());
    EXPECT_TRUE(extensionless.m_svgPath.empty());
    // LoadResourceBitmap logs the failure and does not throw. 917514 is 0xE000A in decimal, the
    // code Load gives for a name it does not know.
    EXPECT_NE(ReadWholeFile(LogPath()).find("CDrawBitmap::LoadResourceBitmap: failed to load " +
                                            (folder / "plain").string() + " err=917514"),
              std::string::npos);
}

} // namespace
