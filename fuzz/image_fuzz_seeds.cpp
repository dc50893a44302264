// Writes small valid files of every image format into the fuzz corpus folders given on the command line:
//   image_fuzz_seeds <folder>   (creates <folder>/<target>/ for every image fuzz target)
#include "support/ImageFixtures.h"

#include <sys/stat.h>

#include <string>

// Takes exactly one argument, the corpus root; any other count exits with status 2 before anything
// is written. Each file below goes to `<root>/<target>/<name>`, and an existing file of that name
// is handed to `test::writeFile` again.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // Ends in a slash so that target names and file names can be appended directly.
    const std::string root = std::string(argv[1]) + "/";
    // Creates the root and then the target folder on every call, and returns the target folder's
    // path with a trailing slash. Neither `mkdir` result is checked, so a folder that already
    // exists simply stays as it is.
    auto folder = [&](const std::string& name)
    {
        mkdir(root.c_str(), 0755);
        mkdir((root + name).c_str(), 0755);
        return root + name + "/";
    };
    // One 5×4 pattern in RGBA and one in RGB; each format below takes the layout it needs.
    const test::Bytes rgba = test::patternRgba(5, 4, 100);
    const test::Bytes rgb = test::patternRgb(5, 4);

    test::PngSpec spec;
    spec.width = 5;
    spec.height = 4;
    spec.rows = rgba;
    const test::Bytes png = test::makePng(spec);
    // The same spec is reused with only the interlace flag changed, so the two PNG seeds hold the
    // same pixels.
    spec.interlaced = true;
    const test::Bytes interlaced = test::makePng(spec);
    const test::Bytes jpeg = test::makeJpeg(5, 4, 3, rgb, 90);
    const test::Bytes tiff = test::makeTiff(5, 4, 4, rgba, 2);
    const test::Bytes webp = test::makeWebp(5, 4, rgba, true);
    const test::Bytes tga = test::makeTga(2, 5, 4, 24, 0x20, rgb);
    // This TGA differs from the one above in its first and fifth arguments, is 2×2, and takes its
    // pixel data from a literal byte list rather than from a pattern.
    const test::Bytes rle = test::makeTga(10, 2, 2, 24, 0, {0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9});

    test::writeFile(folder("image_png_fuzz") + "rgba.png", png);
    test::writeFile(folder("image_png_fuzz") + "interlaced.png", interlaced);
    test::writeFile(folder("image_jpeg_fuzz") + "rgb.jpg", jpeg);
    test::writeFile(folder("image_tiff_fuzz") + "rgba.tif", tiff);
    test::writeFile(folder("image_webp_fuzz") + "rgba.webp", webp);
    test::writeFile(folder("image_tga_fuzz") + "top.tga", tga);
    test::writeFile(folder("image_tga_fuzz") + "rle.tga", rle);
    // Both envelope seeds wrap the same plain PNG bytes.
    test::writeFile(folder("image_envelope_fuzz") + "png.gz", test::gzipWrap(png));
    test::writeFile(folder("image_envelope_fuzz") + "png.enz", test::enzWrap(png));
    // The 32 constant bytes are handed to `makePkm` as its image data.
    const test::Bytes etc1(32, 0x5A);
    const test::Bytes pvr2 = test::makePvrV2(4, 4, 0x12, test::patternRgba(4, 4));
    const test::Bytes pvrtc = test::makePvrV2(8, 8, 0x19, test::Bytes(32, 0xA5));
    const test::Bytes pvr3 = test::makePvrV3(6, 8, 8, 2, test::Bytes(40, 0x3C), 2, test::Bytes(8, 1));
    const test::Bytes pkm = test::makePkm(5, 7, etc1);
    const test::Bytes dds = test::makeDds("DXT5", 8, 4, 2, test::Bytes(48, 0x99));
    const test::Bytes ktx = test::makeKtx(0x8C92, 8, 8, {test::Bytes(32, 0x42), test::Bytes(8, 0x24)}, {1, 2, 3, 4});
    test::writeFile(folder("image_pvr_fuzz") + "rgba.pvr", pvr2);
    test::writeFile(folder("image_pvr_fuzz") + "pvrtc.pvr", pvrtc);
    test::writeFile(folder("image_pvr_fuzz") + "etc1.pvr", pvr3);
    test::writeFile(folder("image_pkm_fuzz") + "etc1.pkm", pkm);
    test::writeFile(folder("image_dds_fuzz") + "dxt5.dds", dds);
    test::writeFile(folder("image_ktx_fuzz") + "atc.ktx", ktx);
    // Every format also gets one `seed.<ext>` in the shared `image_fuzz` folder. For PVR only
    // `pvr3` is used here, and the two envelope wrappers are built again.
    for (const auto& [name, bytes] : {std::pair{"png", png},
                                      {"jpg", jpeg},
                                      {"tif", tiff},
                                      {"webp", webp},
                                      {"tga", tga},
                                      {"gz", test::gzipWrap(png)},
                                      {"enz", test::enzWrap(png)},
                                      {"pvr", pvr3},
                                      {"pkm", pkm},
                                      {"dds", dds},
                                      {"ktx", ktx}})
        test::writeFile(folder("image_fuzz") + "seed." + name, bytes);
    return 0;
}
