#pragma once

#include "game/content/ResourceTree.h"

#include <string>

namespace content
{

/// The hash list of the generated tree ("resources.sha256"): one line per file, "<sha-256 hex>  <path>", in
/// path order, in the form `sha256sum -c` reads. Two runs of the generator give the same list.
class TreeHashes
{
public:
    static constexpr const char* kFileName = "resources.sha256";
    /// Files not listed: the list itself and the report, which holds the run time.
    static bool isListed(const std::string& relative);

    /// SHA-256 of a file as lower-case hex; empty when it cannot be read.
    static std::string hashFile(const std::string& path);
    /// The list of every listed file of the tree.
    static std::string list(const ResourceTree& tree);
};

} // namespace content
