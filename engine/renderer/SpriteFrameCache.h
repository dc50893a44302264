#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/StaticRefPtr.h"
#include "engine/core/Value.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace engine
{

class SpriteFrame;
class Texture2D;

/// The process-wide registry of sprite frames by name.
///
/// Sheets are property lists of layout formats 0 to 3 (values in pixels)
/// with a texture loaded through the render context's texture cache. The first
/// sheet that defines a name keeps it; a sheet already added is not read
/// again; frames stay until the cache is destroyed (the Director does it when
/// it purges). Frames named "*.9.png" get the cap insets of their border
/// recorded on the texture. Engine thread only.
class SpriteFrameCache : public Ref
{
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    /// The texture is the sheet's "textureFileName" (relative to the
    /// property list), or the list's name with ".png" for its extension. A
    /// list that cannot be found, or whose texture cannot be loaded, adds
    /// nothing and is not recorded, so a later call tries again.
    void addSpriteFramesWithFile(const std::string& plist);
    /// With the texture of the file `textureFileName` (as given).
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    /// Adds the frames of an already read sheet. A sheet without "frames",
    /// of an unknown format or without texture adds nothing (logged).
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    /// Stores `frame` under `name` unless the name is taken; retained.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    /// The frame of that name or alias; null, silently, when there is none.
    /// No reference is added.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    /// The name `frame` is stored under; empty when the cache does not hold
    /// it (a linear search, for inspection).
    std::string getNameOfSpriteFrame(const SpriteFrame* frame) const;

    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    size_t getSpriteFrameCount() const { return m_spriteFrames.size(); }

private:
    SpriteFrameCache();

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_spriteFrames;
    ValueMap m_spriteFramesAliases;
    std::unique_ptr<std::set<std::string>> m_loadedFileNames;

    static StaticRefPtr<SpriteFrameCache> s_instance;
};

} // namespace engine
