/*
 * Reads PNG screenshots as RGBA through libpng's simplified API and keeps only those the size of
 * the first one that was read. Each kept picture is shrunk by box filtering into its cell of a
 * grid on a grey ground. The sheet is then written as an RGB PNG. Any unreadable input stops the
 * whole sheet.
 */
#include "tools/full-play/ContactSheet.h"

#include <png.h>

namespace playkit
{
namespace
{

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

bool readPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE uses the RGBA format set just above, so the buffer is width × height × 4
    // bytes.
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace

bool writeContactSheet(const std::vector<std::string>& pngFiles, const std::string& outFile, int columns, int shrink,
                       std::string& error)
{
    if (columns < 1 || shrink < 1)
    {
        error = "columns and shrink must be at least 1";
        return false;
    }
    std::vector<Picture> pictures;
    for (const std::string& path : pngFiles)
    {
        Picture picture;
        if (!readPng(path, picture))
        {
            error = "cannot read " + path;
            return false;
        }
        // Pictures of another size are skipped without an error, so a sheet can silently hold
        // fewer cells than files given.
        if (pictures.empty() || (picture.width == pictures[0].width && picture.height == pictures[0].height))
            pictures.push_back(std::move(picture));
    }
    if (pictures.empty())
    {
        error = "no pictures";
        return false;
    }
    const int gap = 8;
    // Integer division drops the remainder: 1136 × 642 with shrink 4 gives 284 × 160 cells, and
    // the last columns and rows of source pixels are never read.
    const int cellWidth = pictures[0].width / shrink;
    const int cellHeight = pictures[0].height / shrink;
    const int count = static_cast<int>(pictures.size());
    // Ten pictures in 7 columns give across = 7 and rows = 2, so the sheet is 8 + 7 × (cellWidth +
    // 8) pixels wide.
    const int across = count < columns ? count : columns;
    const int rows = (count + columns - 1) / columns;
    const int width = gap + across * (cellWidth + gap);
    const int height = gap + rows * (cellHeight + gap);
    std::vector<unsigned char> sheet(static_cast<size_t>(width) * height * 3, 96);
    for (int index = 0; index < count; ++index)
    {
        const Picture& picture = pictures[static_cast<size_t>(index)];
        const int left = gap + (index % columns) * (cellWidth + gap);
        const int top = gap + (index / columns) * (cellHeight + gap);
        for (int y = 0; y < cellHeight; ++y)
        {
            for (int x = 0; x < cellWidth; ++x)
            {
                // Alpha is ignored; each output pixel is the truncated mean of a shrink × shrink
                // block of colour values.
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < shrink; ++dy)
                {
                    const unsigned char* row =
                        picture.rgba.data() + (static_cast<size_t>(y * shrink + dy) * picture.width + x * shrink) * 4;
                    for (int dx = 0; dx < shrink; ++dx)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += row[dx * 4 + c];
                }
                unsigned char* out = sheet.data() + (static_cast<size_t>(top + y) * width + left + x) * 3;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<unsigned char>(sum[c] / (shrink * shrink));
            }
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, outFile.c_str(), 0, sheet.data(), 0, nullptr))
    {
        error = "cannot write " + outFile + ": " + image.message;
        return false;
    }
    return true;
}

} // namespace playkit
