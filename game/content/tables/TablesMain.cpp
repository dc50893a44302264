// tables: writes the game's tables, or the downloadable copies the content sync stores.
//
//   tables DIR                 the thirteen tables and Localizable.plist
//   tables --downloads DIR     "<bundle id>.<Table>.plist" of the downloadable tables

#include "game/content/tables/Tables.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 2)
        return content::writeTables(argv[1]) ? 0 : 1;
    if (argc == 3 && std::string(argv[1]) == "--downloads")
        return content::writeDownloadFixtures(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: tables DIR | tables --downloads DIR\n");
    return 2;
}
