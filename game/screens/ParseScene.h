#pragma once

#include "engine/scene/Layer.h"

#include <cstddef>
#include <string>
#include <vector>

namespace engine
{
class Scene;
namespace network
{
class HttpClient;
class HttpResponse;
} // namespace network
} // namespace engine

/// The first scene: a loading screen while the backend is asked for the current content record. When the
/// record's version differs from the saved one, the seven content files it names are downloaded into the
/// writable folder, where the tables' loaders and the title prefer them. Then (or at once when there is
/// nothing to fetch or the backend cannot be reached) it fades to the title.
///
/// A download is installed only when its reply is 2xx and its bytes are usable (a table the game's data check
/// accepts, a sheet with frames, a decodable image); anything else keeps the earlier file. The new version is
/// saved only once every requested file was installed, so a failed file is fetched again at the next start.
/// Addresses are https (certificate checked) or http to a loopback host, redirects included.
class ParseScene : public engine::Layer
{
public:
    /// Where the content record comes from and the keys it is asked with (from the services settings;
    /// never logged).
    struct Backend
    {
        std::string baseUrl;
        std::string applicationId;
        std::string restKey;
    };
    static void setBackend(const Backend& backend);
    static const Backend& getBackend();

    static constexpr int kFileCount = 7;
    /// Largest download accepted.
    static constexpr size_t kMaxDownloadBytes = size_t{16} << 20;

    static engine::Scene* createScene();
    static ParseScene* create();

    ~ParseScene() override;

    void onEnterTransitionDidFinish() override;
    void update(float delta) override;
    bool init() override;

    virtual int getTrevanidInfoFlg() const { return m_flags[0]; }
    virtual void setTrevanidInfoFlg(int flag) { m_flags[0] = flag; }
    virtual int getTrevanidLastInfoFlg() const { return m_flags[1]; }
    virtual void setTrevanidLastInfoFlg(int flag) { m_flags[1] = flag; }
    virtual int getTrevanidItemFlg() const { return m_flags[2]; }
    virtual void setTrevanidItemFlg(int flag) { m_flags[2] = flag; }
    virtual int getItemIconPlistFlg() const { return m_flags[3]; }
    virtual void setItemIconPlistFlg(int flag) { m_flags[3] = flag; }
    virtual int getItemIconImageFlg() const { return m_flags[4]; }
    virtual void setItemIconImageFlg(int flag) { m_flags[4] = flag; }
    virtual int getItemListFlg() const { return m_flags[5]; }
    virtual void setItemListFlg(int flag) { m_flags[5] = flag; }
    virtual int getAquariumInfoFlg() const { return m_flags[6]; }
    virtual void setAquariumInfoFlg(int flag) { m_flags[6] = flag; }

    /// Builds the loading screen and sends the content request.
    void setup();
    void getRequest();
    void getCallback(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    /// https with a host, or http to 127.0.0.0/8, [::1] or localhost.
    static bool isAllowedUrl(const std::string& url);
    /// The writable-folder path of content file `flag` (0-6), named for the current content scale.
    static std::string filePath(int flag);
    /// The record key of content file `flag`, with "sd" or "hd" for the current content scale.
    static std::string recordKey(int flag);
    /// True when `bytes` can be used as content file `flag`.
    static bool isUsableContent(int flag, const std::vector<char>& bytes);

private:
    void setFlag(int flag);
    void setAllFlags();
    void requestFile(int flag, const std::string& url, int hops);
    void fileDone(int flag, engine::network::HttpResponse* response);
    bool install(int flag, engine::network::HttpResponse* response);

    int m_flags[kFileCount] = {};
    // The version being fetched; saved once every requested file is installed.
    std::string m_newVersion;
    bool m_fileFailed = false;
};
