// ui_bar_images: writes the scroll view bar's images as C++ (the UI library compiles them in).
//
//   ui_bar_images <file.cpp>    (the header is written beside it, <file>.h)
//
// Exits 0 when both files were written, 1 otherwise, 2 on a usage error.

#include "tools/ui_bar_images/ScrollBarImages.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace
{

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "ui_bar_images: could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ui_bar_images <file.cpp>\n");
        return 2;
    }
    const std::string source = argv[1];
    const size_t slash = source.find_last_of('/');
    const std::string file = slash == std::string::npos ? source : source.substr(slash + 1);
    const std::string header = file.substr(0, file.rfind('.')) + ".h";
    const std::string folder = slash == std::string::npos ? "" : source.substr(0, slash + 1);
    if (tools::ScrollBarImages::capPng().empty() || tools::ScrollBarImages::bodyPng().empty())
    {
        std::fprintf(stderr, "ui_bar_images: the scroll bar images could not be encoded\n");
        return 1;
    }
    const bool ok = writeText(folder + header, tools::ScrollBarImages::header()) &&
                    writeText(source, tools::ScrollBarImages::source("engine/ui/" + header));
    return ok ? 0 : 1;
}
