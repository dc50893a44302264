#pragma once

#include <string>
#include <vector>

namespace content
{

/// The string literals of C++ sources: what the game's code names (resource files, frames) and the texts it
/// puts on screen.
class SourceLiterals
{
public:
    struct Literal
    {
        /// Path relative to the scanned root.
        std::string file;
        int line = 0;
        /// The literal's characters with simple escapes resolved (UTF-8).
        std::string text;
    };

    /// Every string literal in `source` (comments, character literals and preprocessor includes skipped;
    /// adjacent pieces are separate literals; raw strings are read as they stand).
    static std::vector<Literal> scan(const std::string& source, const std::string& file);

    /// The literals of every .cpp and .h file below `root`/`folder` for each folder, in path order.
    static std::vector<Literal> scanTree(const std::string& root, const std::vector<std::string>& folders);
};

} // namespace content
