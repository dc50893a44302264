// What tools/full-play.sh needs beside the game and the content server:
//   full-play-kit content FIXTURES OUT        writes the content the whole-game play is written against
//   full-play-kit sheet OUT.png PNG...        lays screenshots out on one contact sheet
#include "tools/full-play/ContactSheet.h"
#include "tools/full-play/TunedContent.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    if (command == "content" && argc == 4)
    {
        if (playkit::writeTunedContent(argv[2], argv[3], error))
            return 0;
    }
    else if (command == "sheet" && argc >= 4)
    {
        const std::vector<std::string> shots(argv + 3, argv + argc);
        if (playkit::writeContactSheet(shots, argv[2], 7, 4, error))
            return 0;
    }
    else
    {
        std::fprintf(stderr, "usage: full-play-kit content FIXTURES OUT | full-play-kit sheet OUT.png PNG...\n");
        return 2;
    }
    std::fprintf(stderr, "full-play-kit: %s\n", error.c_str());
    return 1;
}
