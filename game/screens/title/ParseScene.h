#pragma once

#include "engine/core/Value.h"
#include "engine/scene/Layer.h"

#include "game/data/ContentInstall.h"

#include <chrono>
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
/// A version is installed whole or not at all: every download goes to a staging folder, and only when each is a 2xx
/// reply with usable bytes (a table the game's data check accepts, a sheet with frames, a decodable image, the sheet
/// with its image, every frame inside it) and the tables pass the table check the build runs on the shipped ones (the
/// game's subset fonts included: a text needing a glyph they lack refuses the version) are the files moved in and the
/// version saved with the record's pre-registration bonus, as one ContentInstall (a kill during it is finished at the
/// next start). Otherwise the earlier files stay, one warning names the first fault, and the version is fetched again
/// at the next start. The whole sync has a deadline, after which the game goes on with the content it has. Addresses
/// are https (certificate checked) or http to a loopback host, redirects included; the record request, which carries
/// the keys, follows a redirect only within its own origin.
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
        /// Time the whole sync may take, from the record request to the last file.
        double deadlineSeconds = 60.0;
    };
    static void setBackend(const Backend& backend);
    static const Backend& getBackend();

    static constexpr int kFileCount = 7;
    /// Largest download accepted.
    static constexpr size_t kMaxDownloadBytes = size_t{16} << 20;
    /// Largest pre-registration bonus accepted from the record, in gold.
    static constexpr int kMaxYoyakuPoint = ContentInstall::kMaxYoyakuPoint;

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
    /// Starts decoding the loading screen's background on a worker thread, so that `setup` only uploads
    /// it. Needs the search paths set.
    static void prefetchImages();
    void getRequest();
    void getCallback(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    /// https with a host, or http to 127.0.0.0/8, [::1] or localhost.
    static bool isAllowedUrl(const std::string& url);
    /// "scheme://host:port" in lower case with the scheme's default port filled in; empty without a host.
    static std::string originOf(const std::string& url);
    /// The writable-folder path of content file `flag` (0-6), named for the current content scale.
    static std::string filePath(int flag);
    /// The record key of content file `flag`, with "sd" or "hd" for the current content scale.
    static std::string recordKey(int flag);
    /// The folder a version's downloads wait in until all of them are checked.
    static std::string stagingFolder();
    /// True when `bytes` can be used as content file `flag`.
    static bool isUsableContent(int flag, const std::vector<char>& bytes);

private:
    void setFlag(int flag);
    void setAllFlags();
    void sendRecordRequest(const std::string& url, int hops);
    bool followRecordRedirect(engine::network::HttpResponse* response);
    void requestFile(int flag, const std::string& url, int hops);
    void fileDone(int flag, engine::network::HttpResponse* response);
    bool stage(int flag, engine::network::HttpResponse* response);
    /// The first reason the staged version cannot be installed; empty when it can.
    std::string checkStaged();
    void finishVersion();
    /// Notes the first reason the version is refused.
    void refuse(const std::string& reason);

    int m_flags[kFileCount] = {};
    bool m_staged[kFileCount] = {};
    // The version being fetched; installed and saved once every requested file is staged and checked.
    std::string m_newVersion;
    // Save-map values the record brings (the pre-registration bonus), saved with the version.
    engine::ValueMap m_recordValues;
    std::string m_refusal;
    std::chrono::steady_clock::time_point m_deadline{};
};
