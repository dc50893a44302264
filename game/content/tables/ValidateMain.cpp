// validate: checks the game's tables as the game reads them.
//
//   validate TABLES_DIR [--tree RESOURCES_ROOT] [--downloads DIR]
//
// Prints one line per problem ("Table row key: message") and exits 1 when there is any.

#include "engine/core/FileUtils.h"

#include "game/content/tables/TableValidator.h"

#include <unistd.h> // Required for: getpid()

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: validate TABLES_DIR [--tree RESOURCES_ROOT] [--downloads DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string tables, tree, downloads;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if ((argument == "--tree" || argument == "--downloads") && i + 1 < argc)
            (argument == "--tree" ? tree : downloads) = argv[++i];
        else if (tables.empty() && argument.rfind("--", 0) != 0)
            tables = argument;
        else
            return usage();
    }
    if (tables.empty())
        return usage();

    // The game's records and settings would go to the user's folders: keep them in a scratch folder.
    std::error_code error;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(error) / ("validate-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch, error);
    setenv("ENGINE_WRITABLE_DIR", scratch.c_str(), 1);
    setenv("ENGINE_CACHES_DIR", scratch.c_str(), 1);

    content::TableValidator validator(tables, tree, downloads);
    const std::vector<content::TableProblem> problems = validator.validate();
    for (const content::TableProblem& problem : problems)
        std::printf("%s\n", content::TableValidator::describe(problem).c_str());
    std::printf("validate: %zu rows, %zu named resources%s, %zu problems\n", validator.rowCount(),
                validator.namedResources().size(), tree.empty() ? " (not looked up)" : " looked up", problems.size());
    std::filesystem::remove_all(scratch, error);
    return problems.empty() ? 0 : 1;
}
