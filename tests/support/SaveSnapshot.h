#pragma once

#include <string>
#include <vector>

namespace test
{

/// Copies of save files taken while a step runs: what a kill at that moment would leave on disk, to restart
/// from later. One run of the step then stands for a kill at each moment it was taken, and nothing has to
/// replay the way up to each kill.
class SaveSnapshot
{
public:
    /// Copies each of `paths` that exists (a file, or a folder with all it holds) into the new folder
    /// `into`; one that does not exist is remembered as missing. False, with `into` incomplete, when a copy
    /// fails or `into` exists already.
    static bool take(const std::vector<std::string>& paths, const std::string& into);

    /// Puts each of `paths` back as `from` (a folder `take` wrote, with the same list) holds it: copied over
    /// whatever is there now, or removed when it was missing. False when `from` is not a whole snapshot or
    /// a copy fails.
    static bool restore(const std::vector<std::string>& paths, const std::string& from);

    /// Whether the two snapshots hold the same bytes in the same files.
    static bool same(const std::string& first, const std::string& second);
};

} // namespace test
