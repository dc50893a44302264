/*
 * Keeps named sprite frames read from sprite-sheet value maps, with their textures loaded through
 * the current render context's texture cache. A sheet file is resolved and read, its texture
 * found, and addSpriteFramesWithDictionary parses each frame according to the sheet's format (0 to
 * 3), optionally scanning nine-patch frames for cap insets. Sheet names are recorded so that
 * repeat loads are skipped. A name already held is never replaced, so the first sheet to define a
 * name wins. Format 3 aliases map an extra name to a frame name, resolved on lookup. One shared
 * instance is made on first use.
 */
#include "engine/renderer/SpriteFrameCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/GeometryStrings.h"
#include "engine/core/Log.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/RenderContext.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

#include <cmath>
#include <new>

namespace engine
{

StaticRefPtr<SpriteFrameCache> SpriteFrameCache::s_instance;

namespace
{

TextureCache* contextTextureCache()
{
    return RenderContext::current().textureCache;
}

const Value& valueOf(const ValueMap& map, const std::string& key)
{
    // A missing key yields this empty value, so callers chain asString, asInt and so on without
    // checking.
    static const Value none;
    auto found = map.find(key);
    return found == map.end() ? none : found->second;
}

// The sheet at `fullPath` (resolved from `plist`); empty when there is none
// to read, which logs one Warning per name.
ValueMap readSheet(FileUtils* files, const std::string& plist, const std::string& fullPath)
{
    if (fullPath.empty())
    {
        // Keyed by the plist name, so repeated attempts at one missing sheet log a single warning.
        logOnce("asset:" + plist, LogLevel::Warning, "SpriteFrameCache: can't load '%s': no such file", plist.c_str());
        return ValueMap();
    }
    ValueMap sheet = files->getValueMapFromFile(fullPath);
    if (sheet.empty())
        logOnce("asset:" + plist, LogLevel::Warning, "SpriteFrameCache: can't load '%s': not a readable sheet",
                plist.c_str());
    return sheet;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!s_instance)
        s_instance.adopt(new (std::nothrow) SpriteFrameCache());
    return s_instance.get();
}

void SpriteFrameCache::destroyInstance()
{
    // The slot is cleared before the instance goes.
    s_instance.reset();
}

SpriteFrameCache::SpriteFrameCache() : m_loadedFileNames(std::make_unique<std::set<std::string>>())
{
    // Room for about twenty frames before the table rehashes.
    m_spriteFrames.max_load_factor(1.0f);
    m_spriteFrames.reserve(20);
    m_spriteFramesAliases.reserve(20);
}

SpriteFrameCache::~SpriteFrameCache() = default;

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files)
        return;
    const std::string fullPath = files->fullPathForFilename(plist);
    // A sheet already recorded is not read again, even if its file has changed.
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    const ValueMap dictionary = readSheet(files, plist, fullPath);
    // Only a missing file stops here; an unreadable sheet goes on with an empty map, which
    // addSpriteFramesWithDictionary then refuses with a warning, yet the plist is still recorded
    // once a texture loads.
    if (fullPath.empty())
        return;

    std::string texturePath;
    auto metadata = dictionary.find("metadata");
    if (metadata != dictionary.end())
    {
        texturePath = valueOf(metadata->second.asValueMap(), "textureFileName").asString();
        if (!texturePath.empty())
            texturePath = files->fullPathFromRelativeFile(texturePath, plist);
    }
    if (texturePath.empty())
    {
        // No texture name in the metadata: the plist's extension is replaced, so "ui/icons.plist"
        // gives "ui/icons.png" and "sheet" gives "sheet.png".
        texturePath = plist;
        const size_t dot = texturePath.find_last_of('.');
        if (dot != std::string::npos)
            texturePath.erase(dot);
        texturePath += ".png";
    }

    TextureCache* cache = contextTextureCache();
    Texture2D* texture = cache ? cache->addImage(texturePath) : nullptr;
    // Without a texture the plist is not recorded, so a later call retries it.
    if (!texture)
        return;
    addSpriteFramesWithDictionary(dictionary, texture);
    m_loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName)
{
    // The texture file is loaded before the plist is checked; if it cannot be loaded, nothing is
    // read or recorded.
    TextureCache* cache = contextTextureCache();
    Texture2D* texture = cache ? cache->addImage(textureFileName) : nullptr;
    if (texture)
        addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture)
{
    FileUtils* files = FileUtils::getInstance();
    if (!files || isSpriteFramesWithFileLoaded(plist))
        return;
    const std::string fullPath = files->fullPathForFilename(plist);
    const ValueMap dictionary = readSheet(files, plist, fullPath);
    // Unlike the one-argument overload, the plist is recorded even when its file is missing, so
    // later calls with this name do nothing.
    if (!fullPath.empty())
        addSpriteFramesWithDictionary(dictionary, texture);
    m_loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture)
{
    auto framesEntry = dictionary.find("frames");
    // The whole sheet is refused unless "frames" is a map.
    if (framesEntry == dictionary.end() || framesEntry->second.getType() != Value::Type::MAP)
    {
        logWarning("SpriteFrameCache: a sheet without \"frames\" adds nothing");
        return;
    }
    if (!texture)
    {
        logWarning("SpriteFrameCache: a sheet without texture adds nothing");
        return;
    }
    // A sheet without metadata is read as format 0; any format outside 0 to 3 refuses the whole
    // sheet.
    int format = 0;
    auto metadata = dictionary.find("metadata");
    if (metadata != dictionary.end())
        format = valueOf(metadata->second.asValueMap(), "format").asInt();
    if (format < 0 || format > 3)
    {
        logWarning("SpriteFrameCache: sheet format %d is not supported (0 to 3)", format);
        return;
    }

    // The texture's file is decoded again for the nine-patch border scan,
    // only when a nine-patch frame needs it.
    std::unique_ptr<Image> image;
    bool imageTried = false;
    NinePatchImageParser parser;

    for (const auto& entry : framesEntry->second.asValueMap())
    {
        const std::string& name = entry.first;
        const ValueMap& frameDict = entry.second.asValueMap();
        // A name already held is skipped before parsing, so the aliases of a skipped format-3
        // frame are not recorded either.
        if (m_spriteFrames.count(name))
            continue;

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size originalSize;
        switch (format)
        {
        case 0:
            rect = Rect(valueOf(frameDict, "x").asFloat(), valueOf(frameDict, "y").asFloat(),
                        valueOf(frameDict, "width").asFloat(), valueOf(frameDict, "height").asFloat());
            offset = Vec2(valueOf(frameDict, "offsetX").asFloat(), valueOf(frameDict, "offsetY").asFloat());
            // Original sizes are read as integers and made non-negative.
            originalSize = Size(static_cast<float>(std::abs(valueOf(frameDict, "originalWidth").asInt())),
                                static_cast<float>(std::abs(valueOf(frameDict, "originalHeight").asInt())));
            break;
        case 1:
        case 2:
            rect = RectFromString(valueOf(frameDict, "frame").asString());
            // Format 1 frames are never rotated; only format 2 reads the flag.
            rotated = format == 2 && valueOf(frameDict, "rotated").asBool();
            offset = PointFromString(valueOf(frameDict, "offset").asString());
            originalSize = SizeFromString(valueOf(frameDict, "sourceSize").asString());
            break;
        default:
        {
            const Size spriteSize = SizeFromString(valueOf(frameDict, "spriteSize").asString());
            const Rect textureRect = RectFromString(valueOf(frameDict, "textureRect").asString());
            // Format 3 takes the position from textureRect and the size from spriteSize.
            rect = Rect(textureRect.origin, spriteSize);
            rotated = valueOf(frameDict, "textureRotated").asBool();
            offset = PointFromString(valueOf(frameDict, "spriteOffset").asString());
            originalSize = SizeFromString(valueOf(frameDict, "spriteSourceSize").asString());
            for (const Value& alias : valueOf(frameDict, "aliases").asValueVector())
                m_spriteFramesAliases[alias.asString()] = Value(name);
            break;
        }
        }

        // Values are still in pixels here; the frame converts them to points with the current
        // scale factor.
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, originalSize);
        if (!frame)
            continue;

        if (NinePatchImageParser::isNinePatchImage(name))
        {
            // The texture's file is decoded at most once per sheet, even when decoding fails, so
            // one warning covers all of the sheet's nine-patch frames.
            if (!imageTried)
            {
                imageTried = true;
                TextureCache* cache = contextTextureCache();
                const std::string key = cache ? cache->getTextureFilePath(texture) : std::string();
                image.reset(new (std::nothrow) Image());
                if (key.empty() || !image || !image->initWithImageFile(key))
                {
                    logWarning("SpriteFrameCache: no image to scan for the nine-patch frame '%s'", name.c_str());
                    image.reset();
                }
            }
            parser.setSpriteFrameInfo(image.get(), frame->getRectInPixels(), frame->isRotated());
            texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
        }

        // The map's RefPtr keeps the frame alive after the caller's autoreleased handle.
        m_spriteFrames.emplace(name, RefPtr<SpriteFrame>(frame));
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    // A null frame, or a name already held, leaves the cache unchanged.
    if (!frame || m_spriteFrames.count(name))
        return;
    m_spriteFrames.emplace(name, RefPtr<SpriteFrame>(frame));
}

std::string SpriteFrameCache::getNameOfSpriteFrame(const SpriteFrame* frame) const
{
    if (!frame)
        return {};
    // A linear scan. If one frame is stored under several names, which name comes back depends on
    // the table's iteration order.
    for (const auto& entry : m_spriteFrames)
    {
        if (entry.second.get() == frame)
            return entry.first;
    }
    return {};
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto found = m_spriteFrames.find(name);
    if (found != m_spriteFrames.end())
        return found->second.get();
    auto alias = m_spriteFramesAliases.find(name);
    if (alias == m_spriteFramesAliases.end())
        return nullptr;
    // Aliases resolve one level only; an alias whose target name is not held yields null.
    const std::string target = alias->second.asString();
    if (target.empty())
        return nullptr;
    found = m_spriteFrames.find(target);
    return found == m_spriteFrames.end() ? nullptr : found->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    // Keyed by the plist string as given, not by its resolved path, so two spellings of one file
    // count as two sheets.
    return m_loadedFileNames->count(plist) != 0;
}

} // namespace engine
