#pragma once

#include "game/content/ResourceTree.h"

#include <set>
#include <string>

namespace content
{

/// What the generator writes where.
struct GeneratorOptions
{
    /// The resource folder ("<build>/app/resources").
    std::string output;
    /// The repository root: the game's and app's sources are read for the font subset and the report.
    std::string sources;
    /// Where the content-sync test fixtures go; empty for none.
    std::string fixtures;
};

/// Writes the game's resource folder. Three steps, each a build step of its own so that a change of the game's
/// sources re-runs only the cheap ones: the media (pictures, sheets, particles, bitmap fonts, sounds, tables,
/// overview pictures), the two game fonts, and the report with the hash list. Each step returns false, after
/// logging every problem it found, when anything failed.
class Generator
{
public:
    explicit Generator(GeneratorOptions options);

    bool writeMedia();
    bool writeFonts();
    bool writeReport();

    /// Folder of the step timings read by the report; kept out of the hash list.
    static constexpr const char* kTimingFolder = ".report/";

private:
    void checkPictureNames(ResourceTree& tree);
    /// The image files, sheets, bitmap fonts and overview picture of one folder; safe to run for both folders
    /// at once.
    void writePictures(ResourceTree& tree, int scale);
    /// Every character the game fonts keep: the base set, the tables' texts and the sources' literals.
    std::set<char32_t> fontCharacters() const;
    void writeTiming(const std::string& step, double seconds, const std::string& totals);

    GeneratorOptions m_options;
};

} // namespace content
