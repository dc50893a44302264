#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine
{

class Scheduler;
class Texture2D;

/// Makes every texture loaded from an image file and keeps it for reuse, keyed by the file's full path.
///
/// Loads run synchronously (`addImage`) or asynchronously (`addImageAsync`): one loader thread, started by
/// the first asynchronous request, reads and decodes files in submission order while the engine thread goes
/// on; a per-frame callback on the scheduler turns each decoded image into a texture on the engine thread
/// and calls the requester back there. GL, the texture map and the callbacks stay on the engine thread; the
/// loader touches only a request's own Image and the file read. Nothing is cached when a file cannot be
/// decoded or its texture cannot be made.
///
/// Call `waitForQuit` before releasing the last reference (the destructor does it if needed): it stops the
/// loader after the request it is decoding. Requests still queued then are dropped without their callbacks.
class TextureCache : public Ref
{
public:
    using Callback = std::function<void(Texture2D*)>;

    /// `scheduler` drives the per-frame completion of asynchronous loads (the Director's; not retained).
    explicit TextureCache(Scheduler* scheduler = nullptr);
    ~TextureCache() override;

    virtual std::string getDescription() const;

    /// Loads and caches the file's texture, or returns the one cached under its full path. Null when the
    /// file is missing, cannot be decoded or uploaded. The cache owns the reference.
    Texture2D* addImage(const std::string& path);
    /// The texture cached under `key` exactly, or a new one made from `image` and cached under it; null
    /// when the upload fails.
    Texture2D* addImage(Image* image, const std::string& key);

    /// Starts decoding each file on a worker thread of its own, so that a later `addImage` of the same file
    /// only waits for it and uploads. Cached, missing and already prefetched files are skipped. A decoded image
    /// is held until `addImage` takes it or `dropPrefetchedImages`; a file that does not decode, or that was
    /// replaced or changed after it was read, is loaded again by `addImage`, which reports a bad one. Engine
    /// thread only.
    void prefetchImages(const std::vector<std::string>& paths);
    /// Lets go of the prefetched images no `addImage` took, after their decoding ends.
    void dropPrefetchedImages();
    /// The same for the named files only (as given to `prefetchImages`); others stay prefetched.
    void dropPrefetchedImages(const std::vector<std::string>& paths);
    /// Number of prefetched images not yet taken.
    size_t getPrefetchedCount() const { return m_prefetched.size(); }
    /// Waits until every prefetched file has been read and decoded.
    void waitForPrefetchedImages() const;

    /// Loads on the loader thread and calls `callback` (may be empty) on the engine thread with the texture,
    /// or null on failure. A cached or missing file is answered before this returns.
    virtual void addImageAsync(const std::string& path, const Callback& callback);
    /// Empties the callbacks of pending requests for the file; their textures are still cached.
    virtual void unbindImageAsync(const std::string& path);
    virtual void unbindAllImageAsync();

    /// Looks the key up as given, then as its full path. No reference is added.
    Texture2D* getTextureForKey(const std::string& key) const;
    /// The key of an entry holding the texture; empty when there is none.
    std::string getTextureFilePath(Texture2D* texture) const;
    void removeTextureForKey(const std::string& key);
    /// Empties the cache; textures retained elsewhere live on, uncached.
    void removeAllTextures();

    /// Stops the loader thread and joins it; later asynchronous requests are never decoded.
    void waitForQuit();
    /// Whether `waitForQuit` has asked the loader to stop (it may still be finishing a request).
    bool isQuitRequested() const;

    /// One line per texture (key, reference count, GL name, size, bits per pixel, kilobytes) and a total.
    std::string dumpDebugInfo() const;

    /// Records the cap insets of a ".9.png" file on its texture.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

    /// Waits until the loader has decoded every asynchronous request made so far, so their callbacks run
    /// at the next scheduler update. Engine thread only. False when `timeoutSeconds` pass first.
    bool waitUntilDecoded(double timeoutSeconds);

    /// Number of cached textures.
    size_t getTextureCount() const { return m_textures.size(); }

private:
    struct AsyncStruct
    {
        AsyncStruct(const std::string& fullPath, const Callback& requestCallback)
            : filename(fullPath), callback(requestCallback)
        {
        }

        std::string filename;
        Callback callback;
        Image image;
        bool loadSuccess = false;
    };

    void loadImage();
    void addImageAsyncCallBack(float dt);
    /// The texture of a decoded image, cached under `key`; null (and nothing cached) when the upload fails.
    Texture2D* makeTexture(Image* image, const std::string& key, const std::string& ninePatchPath);

    /// What tells a file's content apart from a later one under the same path.
    struct FileStamp
    {
        bool valid = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedSeconds = 0;
        long long modifiedNanoseconds = 0;

        static FileStamp of(const std::string& fullPath);
        bool operator==(const FileStamp& other) const;
    };
    /// A prefetched file's image (null when it did not decode) and its file as it was read.
    struct Prefetched
    {
        RefPtr<Image> image;
        FileStamp stamp;
    };

    /// The prefetched image of the file, or null; also null when the file is no longer the one that was
    /// decoded.
    RefPtr<Image> takePrefetched(const std::string& fullPath);

    Scheduler* m_scheduler = nullptr;
    /// Full path -> its decoding.
    std::unordered_map<std::string, std::future<Prefetched>> m_prefetched;
    std::unique_ptr<std::thread> m_loadingThread;
    std::deque<AsyncStruct*> m_asyncStructQueue;
    std::deque<AsyncStruct*> m_requestQueue;
    std::deque<AsyncStruct*> m_responseQueue;
    mutable std::mutex m_requestMutex;
    std::mutex m_responseMutex;
    std::condition_variable m_sleepCondition;
    std::condition_variable m_decodedCondition;
    /// Guarded by m_requestMutex.
    bool m_needQuit = false;
    int m_asyncRefCount = 0;
    std::unordered_map<std::string, RefPtr<Texture2D>> m_textures;
};

} // namespace engine
