#pragma once

#include "game/content/ResourceTree.h"

#include <map>
#include <string>
#include <vector>

namespace content
{

/// Checks a generated tree and the game's sources, and sums the tree up.
///
/// A problem is: a file the manifest lists that is missing or unreadable (an image of the wrong size, a sheet
/// whose frames differ), a frame name defined by two sheets, a string literal of the game's or app's sources that
/// looks like a resource name (ends in .png, .plist, .caf, .fnt or .ttf, or is a frame prefix followed by a
/// number or a printf number) and matches nothing, or a character of a table text or a source literal that a
/// game font lacks.
class ResourceReport
{
public:
    ResourceReport(const ResourceTree& tree, std::string sourcesRoot);

    /// Runs every check; true when there is no problem.
    bool run();

    const std::vector<std::string>& getProblems() const { return m_problems; }

    /// The report as Markdown: totals per kind, the step times (seconds, by step name) and the problems.
    std::string markdown(const std::map<std::string, double>& times) const;

private:
    void checkManifest();
    void checkDuplicateFrames();
    void checkSourceNames();
    void checkGlyphs();
    void countTree();

    const ResourceTree& m_tree;
    std::string m_sources;
    std::vector<std::string> m_problems;
    struct Total
    {
        int files = 0;
        long long bytes = 0;
    };
    std::map<std::string, Total> m_totals;
    int m_frames = 0;
    int m_aliases = 0;
};

} // namespace content
