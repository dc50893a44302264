/*
 * Caches textures by full file path and builds them in three ways. addImage decodes on the engine
 * thread, or takes an image that prefetchImages decoded earlier on a std::async task; a file stamp
 * makes a file changed since then decode again. addImageAsync queues a request for a single worker
 * thread (m_requestQueue under m_requestMutex), which decodes it and moves it to m_responseQueue
 * under m_responseMutex. A scheduled addImageAsyncCallBack on the engine thread turns responses
 * into textures and runs the callbacks in submission order. m_asyncStructQueue, used only on the
 * engine thread, owns each unanswered request until that callback deletes it.
 */
#include "engine/renderer/TextureCache.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <new>

namespace engine
{

namespace
{

std::string fullPathOf(const std::string& path)
{
    // An empty result stands for a path that could not be resolved, including when no FileUtils
    // instance exists.
    FileUtils* files = FileUtils::getInstance();
    return files ? files->fullPathForFilename(path) : std::string();
}

void logMissing(const std::string& path)
{
    // Logged once per path, so repeated loads of a missing asset warn only once.
    if (!path.empty())
        logOnce("asset:" + path, LogLevel::Warning, "TextureCache: can't load '%s': no such file", path.c_str());
}

// A new texture holding the image, or null.
RefPtr<Texture2D> textureFromImage(Image* image)
{
    // initWithImage converts to the default alpha pixel format; a failed allocation or upload
    // yields null.
    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (!texture || !texture->initWithImage(image))
        return nullptr;
    return texture;
}

} // namespace

TextureCache::TextureCache(Scheduler* scheduler) : m_scheduler(scheduler) {}

TextureCache::~TextureCache()
{
    // Prefetch tasks are waited for first, then the worker is stopped and joined, so no other
    // thread still touches the cache or its requests when they are freed below.
    dropPrefetchedImages();
    waitForQuit();
    // Scheduled only while requests are unanswered.
    if (m_scheduler && m_asyncRefCount > 0)
        m_scheduler->unschedule(static_cast<SEL_SCHEDULE>(&TextureCache::addImageAsyncCallBack), this);
    m_textures.clear();
    // The loader has stopped: what is still queued is ours alone.
    for (AsyncStruct* request : m_asyncStructQueue)
        delete request;
}

std::string TextureCache::getDescription() const
{
    return StringUtils::format("<TextureCache | Number of textures = %d>", int(m_textures.size()));
}

Texture2D* TextureCache::addImage(const std::string& path)
{
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty())
    {
        logMissing(path);
        return nullptr;
    }
    auto found = m_textures.find(fullPath);
    if (found != m_textures.end())
        return found->second.get();

    RefPtr<Image> image = takePrefetched(fullPath);
    if (!image)
        image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image)
        return nullptr;
    Texture2D* texture = nullptr;
    // A prefetched image already has pixels. An empty one (fresh, or a prefetch that failed to
    // read or decode) is decoded here from the file, so failures surface on this path.
    if (image->getData() || image->initWithImageFile(fullPath))
    {
        // Keyed by the full path, while the nine-patch check sees the path as given.
        texture = makeTexture(image.get(), fullPath, path);
        if (!texture)
            logOnce("asset:" + fullPath, LogLevel::Warning,
                    "TextureCache: can't load '%s': the %d x %d image can't become a texture", fullPath.c_str(),
                    image->getWidth(), image->getHeight());
    }
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key)
{
    // The key wins over the image: an existing entry is returned even for a different image, and a
    // null image is refused only when the key is new. No nine-patch insets are parsed here.
    auto found = m_textures.find(key);
    if (found != m_textures.end())
        return found->second.get();
    if (!image)
        return nullptr;
    RefPtr<Texture2D> texture = textureFromImage(image);
    if (!texture)
        return nullptr;
    return m_textures.emplace(key, std::move(texture)).first->second.get();
}

Texture2D* TextureCache::makeTexture(Image* image, const std::string& key, const std::string& ninePatchPath)
{
    RefPtr<Texture2D> texture = textureFromImage(image);
    if (!texture)
        return nullptr;
    parseNinePatchImage(image, texture.get(), ninePatchPath);
    // emplace never overwrites; both callers reach here only after finding no entry for the key.
    return m_textures.emplace(key, std::move(texture)).first->second.get();
}

void TextureCache::prefetchImages(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        const std::string fullPath = fullPathOf(path);
        // Paths already cached or already being prefetched are skipped, so each file has at most
        // one decode in flight.
        if (fullPath.empty() || m_textures.count(fullPath) || m_prefetched.count(fullPath))
            continue;
        // Read and decoded quietly: a file that fails is loaded again, and reported, by addImage.
        m_prefetched.emplace(fullPath, std::async(std::launch::async,
                                                  [fullPath]
                                                  {
                                                      // Runs on its own thread; fullPath is captured by
                                                      // value because the loop variable goes away.
                                                      Prefetched result;
                                                      // Taken before the read: a file replaced meanwhile
                                                      // differs from it afterwards.
                                                      result.stamp = FileStamp::of(fullPath);
                                                      FileUtils* files = FileUtils::getInstance();
                                                      // The image exists even when reading fails, so
                                                      // addImage sees a finished but empty prefetch by its
                                                      // missing pixels.
                                                      result.image = RefPtr<Image>::adopt(new (std::nothrow) Image());
                                                      if (!files || !result.image)
                                                          return result;
                                                      const Data data = files->getDataFromFile(fullPath);
                                                      if (!data.isNull())
                                                          result.image->initWithImageData(data.getBytes(),
                                                                                          data.getSize());
                                                      return result;
                                                  }));
    }
}

void TextureCache::dropPrefetchedImages()
{
    // Each decoding is waited for; its image goes with it.
    for (auto& entry : m_prefetched)
        entry.second.get();
    m_prefetched.clear();
}

void TextureCache::waitForPrefetchedImages() const
{
    // Blocks until every prefetch has finished without taking the results, so a later addImage
    // finds them ready.
    for (const auto& entry : m_prefetched)
        entry.second.wait();
}

void TextureCache::dropPrefetchedImages(const std::vector<std::string>& paths)
{
    // takePrefetched waits for the decode and the image is discarded.
    for (const std::string& path : paths)
        takePrefetched(fullPathOf(path));
}

RefPtr<Image> TextureCache::takePrefetched(const std::string& fullPath)
{
    auto found = m_prefetched.find(fullPath);
    if (found == m_prefetched.end())
        return nullptr;
    // get() blocks until the decode finishes, and a future can be read only once, so the entry is
    // erased.
    Prefetched prefetched = found->second.get();
    m_prefetched.erase(found);
    // Written over or replaced since it was read: the decoded pixels are stale.
    if (prefetched.image && !(FileStamp::of(fullPath) == prefetched.stamp))
        return nullptr;
    return std::move(prefetched.image);
}

TextureCache::FileStamp TextureCache::FileStamp::of(const std::string& fullPath)
{
    FileStamp stamp;
    struct stat info = {};
    // If stat fails, valid stays false, so the stamp never matches one taken while the file
    // existed.
    if (::stat(fullPath.c_str(), &info) != 0)
        return stamp;
    stamp.valid = true;
    // Device and inode tell apart a file replaced by another of the same size and time.
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    // The nanosecond part separates two writes within the same second.
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

bool TextureCache::FileStamp::operator==(const FileStamp& other) const
{
    return valid == other.valid && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
}

void TextureCache::addImageAsync(const std::string& path, const Callback& callback)
{
    const std::string fullPath = fullPathOf(path);
    auto found = m_textures.find(fullPath);
    // A cached texture or a missing file is answered at once, inside this call, and nothing is
    // queued.
    if (!fullPath.empty() && found != m_textures.end())
    {
        if (callback)
            callback(found->second.get());
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    if (fullPath.empty() || !files || !files->isFileExist(fullPath))
    {
        logMissing(path);
        if (callback)
            callback(nullptr);
        return;
    }

    // The worker starts on the first request; m_needQuit is cleared under the request mutex first,
    // so the new thread does not stop at once.
    if (!m_loadingThread)
    {
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_needQuit = false;
        }
        m_loadingThread = std::make_unique<std::thread>(&TextureCache::loadImage, this);
    }
    // m_asyncRefCount counts requests not yet answered, and the callback is scheduled when the
    // first one arrives.
    if (m_asyncRefCount == 0 && m_scheduler)
        m_scheduler->schedule(static_cast<SEL_SCHEDULE>(&TextureCache::addImageAsyncCallBack), this, 0.0f, false);
    ++m_asyncRefCount;

    // The request joins the engine-side list before the worker can see it, so when its response
    // arrives it is the front of that list. Duplicate paths are each decoded; the later one finds
    // the texture already cached.
    auto* request = new AsyncStruct(fullPath, callback);
    m_asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requestQueue.push_back(request);
    }
    m_sleepCondition.notify_one();
}

void TextureCache::loadImage()
{
    // Worker loop: takes requests in order, decodes each outside any lock and hands it back.
    for (;;)
    {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_requestMutex);
            // Tied to the emptiness test, so a request queued while we decide to sleep still wakes us.
            m_sleepCondition.wait(lock, [this] { return m_needQuit || !m_requestQueue.empty(); });
            // Quit is checked before the queue, so requests still queued are left for the
            // destructor to delete.
            if (m_needQuit)
                return;
            request = m_requestQueue.front();
            m_requestQueue.pop_front();
        }
        // Decoding outside the mutex lets addImageAsync queue more requests meanwhile.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        {
            std::lock_guard<std::mutex> lock(m_responseMutex);
            m_responseQueue.push_back(request);
        }
        // Wakes waitUntilDecoded on the engine thread.
        m_decodedCondition.notify_all();
    }
}

bool TextureCache::waitUntilDecoded(double timeoutSeconds)
{
    // Only the engine thread adds to or takes from the pending list, so its size stands still meanwhile.
    const size_t pending = m_asyncStructQueue.size();
    // Returns true at once when nothing is pending, no worker exists or quit was requested.
    // Otherwise it waits until the response queue holds every pending request: with 3 pending and
    // 1 already answered it waits for 2 more. It returns false when the timeout passes first.
    if (pending == 0 || !m_loadingThread || isQuitRequested())
        return true;
    std::unique_lock<std::mutex> lock(m_responseMutex);
    return m_decodedCondition.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                       [this, pending] { return m_responseQueue.size() >= pending; });
}

void TextureCache::addImageAsyncCallBack(float)
{
    // A callback may drop the cache's last reference: it goes after this walk, and answers nobody else.
    RefPtr<TextureCache> keep(this);
    // keep holds one reference, so a count of 1 means the callbacks have dropped every other
    // holder; the loop stops and the cache goes when keep is released.
    while (getReferenceCount() > 1)
    {
        AsyncStruct* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_responseMutex);
            if (m_responseQueue.empty())
                break;
            request = m_responseQueue.front();
            m_responseQueue.pop_front();
        }
        // Responses come back in submission order, so the request is the oldest one pending.
        m_asyncStructQueue.pop_front();

        Texture2D* texture = nullptr;
        // A cached texture is reused, whether it came from an earlier duplicate request or from
        // addImage; a failed decode hands null to the callback.
        auto found = m_textures.find(request->filename);
        if (found != m_textures.end())
            texture = found->second.get();
        else if (request->loadSuccess)
            texture = makeTexture(&request->image, request->filename, request->filename);

        // The callback may start new requests; take it out first.
        Callback callback = std::move(request->callback);
        delete request;
        // Counted down before the callback, so a request the callback starts is counted from an
        // accurate value.
        --m_asyncRefCount;
        if (callback)
            callback(texture);
    }
    // Unscheduled once every request is answered; a new request schedules it again.
    if (m_asyncRefCount == 0 && m_scheduler)
        m_scheduler->unschedule(static_cast<SEL_SCHEDULE>(&TextureCache::addImageAsyncCallBack), this);
}

void TextureCache::unbindImageAsync(const std::string& path)
{
    // Pending requests still decode and their textures are still cached; only their callbacks are
    // dropped, so those are never called.
    if (m_asyncStructQueue.empty())
        return;
    const std::string fullPath = fullPathOf(path);
    for (AsyncStruct* request : m_asyncStructQueue)
    {
        if (request->filename == fullPath)
            request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync()
{
    for (AsyncStruct* request : m_asyncStructQueue)
        request->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    // The key is tried as given, then as a resolved full path.
    auto found = m_textures.find(key);
    if (found == m_textures.end())
        found = m_textures.find(fullPathOf(key));
    return found == m_textures.end() ? nullptr : found->second.get();
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const
{
    // A linear search over the cache; the result is an empty string when the texture is not in it.
    for (const auto& entry : m_textures)
    {
        if (entry.second.get() == texture)
            return entry.first;
    }
    return std::string();
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto found = m_textures.find(key);
    if (found == m_textures.end())
        found = m_textures.find(fullPathOf(key));
    if (found == m_textures.end())
        return;
    // Moved out before the erase, so the texture is released only after its entry is gone, when
    // this holder leaves scope.
    const RefPtr<Texture2D> texture = std::move(found->second);
    m_textures.erase(found);
}

void TextureCache::removeAllTextures()
{
    // The map is emptied before any texture is released.
    auto textures = std::move(m_textures);
    m_textures.clear();
    textures.clear();
}

void TextureCache::waitForQuit()
{
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_needQuit = true;
    }
    m_sleepCondition.notify_one();
    // joinable is false after an earlier join, so a second call only sets the flag.
    if (m_loadingThread && m_loadingThread->joinable())
        m_loadingThread->join();
}

bool TextureCache::isQuitRequested() const
{
    // Read under the same mutex the worker reads it under.
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_needQuit;
}

std::string TextureCache::dumpDebugInfo() const
{
    std::string report;
    uint32_t totalBytes = 0;
    char line[4096];
    for (const auto& entry : m_textures)
    {
        const Texture2D* texture = entry.second.get();
        // Formats without a row report 0 bpp and count as 0 bytes.
        const uint32_t bpp = uint32_t(texture->getBitsPerPixelForFormat());
        const uint32_t w = uint32_t(texture->getPixelsWide());
        const uint32_t h = uint32_t(texture->getPixelsHigh());
        // bits >> 3 is bytes and bits >> 13 is kilobytes: a 256 x 256 texture at 32 bpp gives
        // 2097152 bits, 262144 bytes, 256 KB.
        const uint32_t bits = w * bpp * h;
        totalBytes += bits >> 3;
        std::snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                      static_cast<unsigned long>(texture->getReferenceCount()),
                      static_cast<unsigned long>(texture->getName()), static_cast<unsigned long>(w),
                      static_cast<unsigned long>(h), static_cast<long>(bpp), static_cast<unsigned long>(bits >> 13));
        report += line;
    }
    // The megabyte figure multiplies bytes by 9.536743e-7, about 1 / 1048576.
    std::snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                  static_cast<long>(m_textures.size()), static_cast<unsigned long>(totalBytes >> 10),
                  double(float(totalBytes) * 9.536743e-7f));
    report += line;
    return report;
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path)
{
    // Only paths the parser reports as nine-patch images get insets; the parser reads the whole
    // image, and the result becomes the texture's own insets (null frame).
    if (!image || !texture || !NinePatchImageParser::isNinePatchImage(path))
        return;
    const NinePatchImageParser parser(
        image, Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())), false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

} // namespace engine
