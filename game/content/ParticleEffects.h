#pragma once

#include "engine/core/Value.h"

#include "game/content/Picture.h"
#include "game/content/ResourceTree.h"

#include <string>
#include <vector>

namespace content
{

/// The game's ten particle effects: their property lists at the root of the tree and the textures they name
/// (pictures in sd/ and hd/). "Love.plist" carries its texture inside, as base64 text of a gzip'd PNG.
class ParticleEffects
{
public:
    /// The textures the plists name by file.
    static std::vector<Picture> textures();
    /// The plist names, "Bubble.plist" ...
    static std::vector<std::string> plistNames();
    /// The property list of one effect; an empty map for an unknown name.
    static engine::ValueMap plist(const std::string& name);
    /// Writes every plist to the root of `tree`.
    static bool write(ResourceTree& tree);
    /// The picture embedded in "Love.plist".
    static Picture embeddedHeart();
    /// gzip of `bytes` at the best compression, without file name or time stamp.
    static std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes);
};

} // namespace content
