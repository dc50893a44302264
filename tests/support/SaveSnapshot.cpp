/*
 * Copies a list of save paths into numbered slots of a snapshot folder, puts them back from such a
 * folder, and compares two folders byte for byte. take writes the whole marker last and restore
 * refuses a folder without it, so a snapshot that was cut short is never restored. A path that did
 * not exist gets no slot, and restore then removes it.
 */
#include "support/SaveSnapshot.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace test
{

namespace
{

// Each path is kept under its index in the list, so two files of one name in different folders do not meet.
fs::path slot(const std::string& snapshot, size_t index)
{
    // Example: the third path of snapshot s is kept at s/2.
    return fs::path(snapshot) / std::to_string(index);
}

// Written last: a snapshot without it was cut short.
const char* const kWhole = "whole";

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

bool SaveSnapshot::take(const std::vector<std::string>& paths, const std::string& into)
{
    std::error_code error;
    // create_directories reports false when the folder exists already, so an existing snapshot is
    // never added to.
    if (!fs::create_directories(into, error))
        return false;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (!fs::exists(paths[i], error))
            continue;
        fs::copy(paths[i], slot(into, i), fs::copy_options::recursive, error);
        if (error)
            return false;
    }
    // Reached only when every copy succeeded; an empty file is enough as the marker.
    std::ofstream whole(fs::path(into) / kWhole);
    return whole.good();
}

bool SaveSnapshot::restore(const std::vector<std::string>& paths, const std::string& from)
{
    std::error_code error;
    if (!fs::exists(fs::path(from) / kWhole, error))
        return false;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        // Each path is removed first so that files not in the snapshot do not linger; remove_all
        // on a missing path is not an error.
        fs::remove_all(paths[i], error);
        if (error)
            return false;
        if (!fs::exists(slot(from, i), error))
            continue;
        fs::copy(slot(from, i), paths[i], fs::copy_options::recursive, error);
        if (error)
            return false;
    }
    return true;
}

bool SaveSnapshot::same(const std::string& first, const std::string& second)
{
    std::error_code error;
    fs::recursive_directory_iterator a(first, error);
    if (error)
        return false;
    size_t count = 0;
    for (const fs::directory_entry& entry : a)
    {
        // Each entry of first is mapped to the same relative path under second, where it must
        // match in kind and, for files, in bytes.
        const fs::path other = fs::path(second) / fs::relative(entry.path(), first);
        if (entry.is_directory() != fs::is_directory(other, error))
            return false;
        if (!entry.is_directory() && (!fs::exists(other, error) || bytesOf(entry.path()) != bytesOf(other)))
            return false;
        ++count;
    }
    size_t otherCount = 0;
    // Counting the entries of second catches files present only in second, which the first walk
    // never visits.
    for (fs::recursive_directory_iterator b(second, error), end; !error && b != end; b.increment(error))
        ++otherCount;
    return !error && count == otherCount;
}

} // namespace test
