/*
 * Shows a waving loading label while it asks a content server for its record and, when that record
 * names a version other than the saved one, downloads each content file the record lists into a
 * staging folder. Each of the kFileCount flags marks one file as settled, whether it was
 * downloaded, skipped or failed, and update polls them until all are set. Then it finishes the
 * version and moves to the title scene. The first failure is kept as the refusal reason, and any
 * refusal drops the whole version rather than installing part of it. Every address and redirect
 * hop must pass isAllowedUrl, and the keyed record request only follows redirects to its own
 * origin.
 */
#include "game/screens/title/ParseScene.h"

#include "engine/core/Create.h"
#include "engine/core/Data.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"
#include "engine/core/RefPtr.h"
#include "engine/json/Json.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/JumpBy.h"
#include "engine/scene/actions/Repeat.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/text/Label.h"

#include "game/data/AquariumInfoDM.h"
#include "game/data/ContentInstall.h"
#include "game/data/GSUtil.h"
#include "game/data/GameFonts.h"
#include "game/data/GameSettings.h"
#include "game/data/ItemInfoDM.h"
#include "game/data/TableValidator.h"
#include "game/data/TrevanidDM.h"
#include "game/data/TrevanidInfoDM.h"
#include "game/data/TrevanidLastInfoDM.h"
#include "game/screens/ScreenRegistry.h"

#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// A function-local static, built on first use, so setBackend may run before any scene exists and
// each request reads the settings current when it is sent.
ParseScene::Backend& backend()
{
    static ParseScene::Backend value;
    return value;
}

// Describes one downloadable file. A file's flag is its index in kFiles, and that one index picks
// its record key, its installed name and its check in isUsableContent.
struct ContentFile
{
    const char* key; // "%s": "sd" or "hd"
    const char* table;
    bool scaled;
    const char* extension;
};

// The order fixes the flags: 3 and 4 are the icon sheet's plist and image, 5 the item list. It
// must match the constants below and the cases of isUsableContent.
const ContentFile kFiles[ParseScene::kFileCount] = {
    {"plist", "TrevanidInfo", false, "plist"},
    {"lastInfo_plist", "TrevanidLastInfo", false, "plist"},
    {"lastItem_plist", "TrevanidItem", false, "plist"},
    {"itemicon_plist_%s", "ItemIcon_ItemSheet", true, "plist"},
    {"itemicon_image_%s", "ItemIcon_ItemSheet", true, "png"},
    {"itemList_plist", "ItemList", false, "plist"},
    {"aquariumInfo_plist", "AquariumInfo", false, "plist"},
};

const char* const kBackground = "bg_Aquarium100.png";

constexpr int kSheetPlistFlag = 3;
constexpr int kSheetImageFlag = 4;
constexpr int kItemListFlag = 5;
// The content files that are tables, checked together before a version goes in.
constexpr int kTableFlags[] = {0, 1, 2, kItemListFlag, 6};
// A download may be redirected a few times, each hop checked before it is taken.
constexpr int kMaxRedirects = 5;

// The scale decides between the "sd" and "hd" record keys and whether a scaled file's name gets
// "-hd".
bool isStandardScale()
{
    return engine::Director::getInstance()->getContentScaleFactor() == 1.0f;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 written as four decimal numbers.
    int parts[4] = {-1, -1, -1, -1};
    int part = 0;
    size_t digits = 0;
    for (char c : host)
    {
        if (c >= '0' && c <= '9')
        {
            parts[part] = (parts[part] < 0 ? 0 : parts[part]) * 10 + (c - '0');
            if (++digits > 3 || parts[part] > 255)
                return false;
        }
        else if (c == '.' && digits > 0 && part < 3)
        {
            ++part;
            digits = 0;
        }
        else
            return false;
    }
    // Demands a fourth part with digits, so "127.0.0." and "127.0.0" are both refused.
    return part == 3 && digits > 0 && parts[0] == 127;
}

/// The host of "scheme://[user@]host[:port]/...", lower case; empty when there is none.
std::string hostOf(const std::string& url, size_t authorityStart)
{
    // The authority ends at the first '/', '?' or '#', so an '@' or ':' in the path cannot be
    // mistaken for a user or port.
    size_t end = url.find_first_of("/?#", authorityStart);
    std::string authority =
        url.substr(authorityStart, end == std::string::npos ? std::string::npos : end - authorityStart);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    // A bracketed IPv6 host keeps its brackets, and an unclosed bracket yields no host at all.
    if (!authority.empty() && authority[0] == '[')
    {
        const size_t close = authority.find(']');
        return close == std::string::npos ? "" : lower(authority.substr(0, close + 1));
    }
    return lower(authority.substr(0, authority.find(':')));
}

/// Where a redirect's "Location" leads, from the address it came from; empty when it names nothing.
std::string resolveLocation(const std::string& from, const std::string& location)
{
    if (location.empty())
        return "";
    if (location.find("://") != std::string::npos || location.find(':') < location.find('/'))
        return location;
    const size_t schemeEnd = from.find("://");
    if (schemeEnd == std::string::npos)
        return "";
    if (location.compare(0, 2, "//") == 0)
        return from.substr(0, schemeEnd + 1) + location;
    const size_t pathStart = from.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? from : from.substr(0, pathStart);
    if (location[0] == '/')
        return origin + location;
    const std::string path = pathStart == std::string::npos ? "/" : from.substr(pathStart);
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

// Finds the first header line whose name matches, ignoring case. It trims leading spaces and tabs
// and trailing CR and spaces, so "location: /x\r" gives "/x". A missing header gives "".
std::string headerValue(const std::vector<char>& header, const char* name)
{
    const std::string text(header.begin(), header.end());
    const size_t nameLength = std::strlen(name);
    size_t line = 0;
    while (line < text.size())
    {
        size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        // The colon must sit right after the name, so "Locations:" never matches "Location".
        if (end - line > nameLength && text[line + nameLength] == ':' &&
            strncasecmp(text.c_str() + line, name, nameLength) == 0)
        {
            size_t start = line + nameLength + 1;
            while (start < end && (text[start] == ' ' || text[start] == '\t'))
                ++start;
            size_t stop = end;
            while (stop > start && (text[stop - 1] == '\r' || text[stop - 1] == ' '))
                --stop;
            return text.substr(start, stop - start);
        }
        line = end + 1;
    }
    return "";
}

// A download counts as a table only when it parses as a property list whose root is a dictionary;
// empty bytes fail before parsing.
bool isPlistMap(const std::vector<char>& bytes, engine::Value& root)
{
    return !bytes.empty() && engine::PropertyList::parse(bytes.data(), bytes.size(), root) &&
           root.getType() == engine::Value::Type::MAP;
}

/// The folder holding the shipped tables, sd/ and hd/; empty when the tables cannot be found.
std::string resourceRoot()
{
    // Found through the installed TrevanidInfo.plist; the path up to its last slash is the folder.
    const std::string table = engine::FileUtils::getInstance()->fullPathForFilename("TrevanidInfo.plist");
    const size_t slash = table.rfind('/');
    return slash == std::string::npos ? "" : table.substr(0, slash + 1);
}

std::string fileName(const std::string& path)
{
    // With no slash, rfind gives npos and npos + 1 is 0, so the whole string is returned.
    return path.substr(path.rfind('/') + 1);
}

bool copyFile(const std::string& from, const std::string& to)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::Data data = files->getDataFromFile(from);
    return !data.isNull() && files->writeDataToFile(data, to);
}

void startWave(engine::Node* letter, int count)
{
    // Each round waits count × 0.3 s and hops once. With the 9 letters of "LOADING…" that is a 2.7
    // s pause, long enough for all letters to hop one after another between rounds.
    letter->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(static_cast<float>(count) * 0.3f),
                                 engine::JumpBy::create(0.1f, engine::Vec2::ZERO, 10.0f, 1), nullptr),
        4294967295u));
}

} // namespace

void ParseScene::setBackend(const Backend& value)
{
    backend() = value;
}

const ParseScene::Backend& ParseScene::getBackend()
{
    return backend();
}

engine::Scene* ParseScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (ParseScene* layer = create())
        scene->addChild(layer);
    return scene;
}

ParseScene* ParseScene::create()
{
    auto* layer = new (std::nothrow) ParseScene();
    return engine::finishCreate(layer, layer && layer->init());
}

ParseScene::~ParseScene() = default;

bool ParseScene::init()
{
    if (!Layer::init())
        return false;
    setName("ParseScene");
    setup();
    GSUtil::getInstance()->setFooterAdVisible(false);
    return true;
}

void ParseScene::setup()
{
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* background = engine::Sprite::create(kBackground))
    {
        background->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        background->setPosition(engine::Vec2(size.width / 2.0f, size.height));
        addChild(background);
    }
    // The letters must be laid out before getLetter can return them, so the count is read from the
    // label itself.
    engine::Label* label = engine::Label::createWithTTF("LOADING\u2026", GameFonts::kHeavy, 26.0f);
    if (label)
    {
        label->setPosition(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        label->setTextColor(engine::Color4B(248, 82, 145, 255));
        // A dark outline: a white one vanishes into the pale sea of the background.
        label->enableOutline(engine::Color4B(107, 13, 51, 255), 2);
        addChild(label);
        const int count = label->getStringLength();
        for (int i = 0; i < count; ++i)
        {
            engine::Sprite* letter = label->getLetter(i);
            if (!letter)
                continue;
            // The letters start 0.15 s apart so the first hop runs along the word; then each
            // letter enters its own repeating wave.
            letter->runAction(engine::Sequence::create(
                engine::DelayTime::create(static_cast<float>(i) * 0.15f),
                engine::JumpBy::create(0.1f, engine::Vec2::ZERO, 10.0f, 1),
                engine::CallFunc::create([letter, count] { startWave(letter, count); }), nullptr));
        }
    }
    // The request starts during init, before the scene is shown. Answers that come before update
    // is scheduled only set flags, which update reads later.
    getRequest();
}

void ParseScene::prefetchImages()
{
    engine::Director::getInstance()->getTextureCache()->prefetchImages({kBackground});
}

void ParseScene::onEnterTransitionDidFinish()
{
    scheduleUpdate();
}

// setFlag stores 1 rather than adding, so a flag set twice still counts once, and the sum reaches
// kFileCount only when every file is settled.
void ParseScene::update(float /*delta*/)
{
    int done = 0;
    for (int flag : m_flags)
        done += flag;
    if (done != kFileCount)
        return;
    unscheduleUpdate();
    // An empty m_newVersion means the record was up to date, failed or was refused, so nothing is
    // installed and the title follows at once.
    if (!m_newVersion.empty())
        finishVersion();
    engine::Scene* title = ScreenRegistry::createScene("TitleScene");
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, title));
}

void ParseScene::setFlag(int flag)
{
    m_flags[flag] = 1;
}

void ParseScene::setAllFlags()
{
    for (int flag = 0; flag < kFileCount; ++flag)
        setFlag(flag);
}

bool ParseScene::isAllowedUrl(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string scheme = lower(url.substr(0, schemeEnd));
    const std::string host = hostOf(url, schemeEnd + 3);
    if (host.empty())
        return false;
    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost(host);
}

std::string ParseScene::originOf(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return "";
    const std::string scheme = lower(url.substr(0, schemeEnd));
    const std::string host = hostOf(url, schemeEnd + 3);
    if (host.empty())
        return "";
    // The port follows the host in the authority, after any user part.
    const size_t authorityEnd = url.find_first_of("/?#", schemeEnd + 3);
    std::string authority =
        url.substr(schemeEnd + 3, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - schemeEnd - 3);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    const size_t hostEnd = authority[0] == '[' ? authority.find(']') + 1 : authority.find(':');
    std::string port = hostEnd < authority.size() && authority[hostEnd] == ':' ? authority.substr(hostEnd + 1) : "";
    if (port.empty())
        port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    return scheme + "://" + host + ":" + port;
}

void ParseScene::getRequest()
{
    // The staging folder is emptied for the new version: an install a killed process left in it goes in first.
    if (!ContentInstall::finishLeftover())
    {
        setAllFlags();
        return;
    }
    std::string base = backend().baseUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string url = base + "/1/classes/Trevanid";
    if (!isAllowedUrl(url))
    {
        // The address is a setting: say which one, never its value.
        engine::logWarning("ParseScene: the content base URL is not https or loopback http; not asking");
        setAllFlags();
        return;
    }
    // A single deadline is shared by the record and every file request. A setting that is not
    // finite becomes 60 s, and the rest is clamped to 0.1–3600 s, so 0 becomes 0.1 s.
    const double seconds = std::isfinite(backend().deadlineSeconds) ? backend().deadlineSeconds : 60.0;
    m_deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::min(std::max(seconds, 0.1), 3600.0)));
    sendRecordRequest(url, 0);
}

void ParseScene::sendRecordRequest(const std::string& url, int hops)
{
    auto request = engine::RefPtr<HttpRequest>::adopt(new (std::nothrow) HttpRequest());
    if (!request)
    {
        setAllFlags();
        return;
    }
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setHeaders({"X-Parse-Application-Id: " + backend().applicationId,
                         "X-Parse-REST-API-Key: " + backend().restKey, "Content-Type: application/json"});
    request->setMaxResponseSize(kMaxDownloadBytes);
    // The keys go only where the record lives: each redirect is looked at before it is taken.
    request->setFollowRedirects(false);
    request->setDeadline(m_deadline);
    // The hop count rides in the request's user data as an integer cast to a pointer and is read
    // back the same way in the callbacks.
    request->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(hops)));
    request->setResponseCallback(this, static_cast<engine::network::SEL_HttpResponse>(&ParseScene::getCallback));
    if (HttpClient* client = HttpClient::getInstance())
        client->send(request.get());
    else
        setAllFlags();
}

bool ParseScene::followRecordRedirect(HttpResponse* response)
{
    // Only a successful 3xx answer is treated as a redirect. Any other answer, including none,
    // falls through to getCallback's own handling.
    const int64_t code = response ? response->getResponseCode() : -1;
    if (!response || !response->isSucceed() || code < 300 || code >= 400)
        return false;
    const std::string& from = response->getHttpRequest()->getUrl();
    const std::string to = resolveLocation(from, headerValue(response->getResponseHeader(), "Location"));
    const int hops = static_cast<int>(reinterpret_cast<intptr_t>(response->getHttpRequest()->getUserData()));
    if (to.empty())
        return false;
    // The target must have the same scheme, host and port as the address it came from, so the keys
    // never leave that origin.
    if (originOf(to).empty() || originOf(to) != originOf(from) || !isAllowedUrl(to))
    {
        engine::logWarning("ParseScene: the content record redirects to another origin; not following it with "
                           "the keys");
        return false;
    }
    // Hops 0 to 4 may be followed, so the record request is sent at most six times. A sixth 3xx
    // falls through and is logged as a status.
    if (hops >= kMaxRedirects)
    {
        engine::logWarning("ParseScene: the content record: too many redirects");
        return false;
    }
    sendRecordRequest(to, hops + 1);
    return true;
}

void ParseScene::getCallback(HttpClient* /*client*/, HttpResponse* response)
{
    if (followRecordRedirect(response))
        return;
    // Only a 200 carries a record. A refused redirect also ends here, with its 3xx status logged.
    if (!response || response->getResponseCode() != 200)
    {
        // The origin only: a path or user part of the address may hold a key.
        const long long code = response ? static_cast<long long>(response->getResponseCode()) : -1;
        // Only the origin of the address is logged, never the path or the user part.
        const std::string where = response ? originOf(response->getHttpRequest()->getUrl()) : std::string("?");
        if (code > 0)
            engine::logInfo("ParseScene: the content server %s answered status %lld; keeping the content as it is",
                            where.c_str(), code);
        else
            engine::logInfo(
                "ParseScene: cannot reach the content server %s: %s; keeping the content as it is", where.c_str(),
                response && !response->getErrorBuffer().empty() ? response->getErrorBuffer().c_str() : "no answer");
        setAllFlags();
        return;
    }
    const std::vector<char>& data = response->getResponseData();
    const std::string body(data.begin(), data.end());
    engine::Json* root = engine::Json_parse(body.c_str());
    engine::Json* results = root ? engine::Json_getItem(root, "results") : nullptr;
    // Only the first element of "results" is read, and it must be an object with a string
    // "version".
    engine::Json* record = results && results->type == engine::Json_Array ? results->child : nullptr;
    if (record && record->type != engine::Json_Object)
        record = nullptr;
    engine::Json* version = record ? engine::Json_getItem(record, "version") : nullptr;
    if (!version || version->type != engine::Json_String || !version->valueString)
    {
        engine::logInfo("ParseScene: no content record with a version; keeping the content as it is");
        engine::Json_dispose(root);
        setAllFlags();
        return;
    }
    // The version is saved with every save of the game's record.
    if (std::strlen(version->valueString) > ContentInstall::kMaxVersionLength)
    {
        engine::logWarning("ParseScene: the content version is longer than %zu characters; keeping the content as it "
                           "is",
                           ContentInstall::kMaxVersionLength);
        engine::Json_dispose(root);
        setAllFlags();
        return;
    }
    GameSettings* settings = GameSettings::getInstance();
    // Versions are compared ignoring case, so "V2" and "v2" count as up to date.
    if (strcasecmp(version->valueString, settings->getParseVersion().c_str()) == 0)
    {
        engine::logInfo("ParseScene: content is up to date");
        engine::Json_dispose(root);
        setAllFlags();
        return;
    }
    m_newVersion = version->valueString;
    if (engine::Json* yoyaku = engine::Json_getItem(record, "yoyaku"))
    {
        // The bonus is paid as gold: a negative one would take gold away.
        const double bonus = yoyaku->type == engine::Json_Number ? yoyaku->valueFloat : 0.0;
        if (bonus >= 0.0 && bonus <= kMaxYoyakuPoint)
            m_recordValues[ContentInstall::kYoyakuPointKey] = engine::Value(static_cast<int>(bonus));
        else
            engine::logWarning("ParseScene: pre-registration bonus %.0f lies outside 0..%d; refused", bonus,
                               kMaxYoyakuPoint);
    }
    // Leftovers of a sync that was cut short are not part of this version.
    engine::FileUtils::getInstance()->removeDirectory(stagingFolder());

    // A file the record leaves out is settled at once and keeps its installed copy. An entry
    // without a "url" string goes to requestFile as "", which refuses it and so drops the whole
    // version.
    for (int flag = 0; flag < kFileCount; ++flag)
    {
        engine::Json* entry = engine::Json_getItem(record, recordKey(flag).c_str());
        if (!entry)
        {
            setFlag(flag);
            continue;
        }
        const char* url = entry->type == engine::Json_Object ? engine::Json_getString(entry, "url", "") : "";
        requestFile(flag, url ? url : "", 0);
        if (flag <= 1)
            engine::logInfo("plist url=%s", url ? url : "");
    }
    engine::Json_dispose(root);
}

// Scaled keys get "sd" or "hd" in place of "%s": on a screen scaled other than 1,
// "itemicon_plist_%s" becomes "itemicon_plist_hd".
std::string ParseScene::recordKey(int flag)
{
    const ContentFile& file = kFiles[flag];
    if (!file.scaled)
        return file.key;
    std::string key = file.key;
    key.replace(key.find("%s"), 2, isStandardScale() ? "sd" : "hd");
    return key;
}

std::string ParseScene::filePath(int flag)
{
    const ContentFile& file = kFiles[flag];
    std::string table = file.table;
    if (file.scaled && !isStandardScale())
        table += "-hd";
    // The installed name is the writable folder, the bundle identifier, the table name (with "-hd"
    // for a scaled file off the standard scale) and the extension. The staged copy uses the same
    // file name.
    return engine::FileUtils::getInstance()->getWritablePath() + GSUtil::getInstance()->getBundleIdentifier() + "." +
           table + "." + file.extension;
}

std::string ParseScene::stagingFolder()
{
    return ContentInstall::stagingFolder();
}

// Only the first reason is kept; later failures still settle their flags but leave the message
// alone.
void ParseScene::refuse(const std::string& reason)
{
    if (m_refusal.empty())
        m_refusal = reason;
}

void ParseScene::requestFile(int flag, const std::string& url, int hops)
{
    // Every hop of a file download passes this check again, including redirect targets that
    // fileDone sends back here.
    if (!isAllowedUrl(url))
    {
        refuse(std::string("refusing to download ") + kFiles[flag].table + " from \"" + url +
               "\": only https or loopback http");
        setFlag(flag);
        return;
    }
    auto request = engine::RefPtr<HttpRequest>::adopt(new (std::nothrow) HttpRequest());
    HttpClient* client = HttpClient::getInstance();
    if (!request || !client)
    {
        refuse(std::string("cannot request ") + kFiles[flag].table);
        setFlag(flag);
        return;
    }
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setMaxResponseSize(kMaxDownloadBytes);
    request->setFollowRedirects(false);
    request->setDeadline(m_deadline);
    request->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(hops)));
    // The scene stays alive until its downloads have answered.
    engine::RefPtr<ParseScene> self(this);
    request->setResponseCallback([self, flag](HttpClient*, HttpResponse* response) { self->fileDone(flag, response); });
    client->send(request.get());
}

void ParseScene::fileDone(int flag, HttpResponse* response)
{
    const int64_t code = response ? response->getResponseCode() : -1;
    if (response && response->isSucceed() && code >= 300 && code < 400)
    {
        const std::string& from = response->getHttpRequest()->getUrl();
        const std::string to = resolveLocation(from, headerValue(response->getResponseHeader(), "Location"));
        const int hops = static_cast<int>(reinterpret_cast<intptr_t>(response->getHttpRequest()->getUserData()));
        // File redirects go to any address that passes isAllowedUrl. After five hops the next 3xx
        // is refused, and a 3xx without a usable Location reaches stage, which refuses it for its
        // status.
        if (hops >= kMaxRedirects)
            refuse(std::string("download of ") + kFiles[flag].table + ": too many redirects");
        else if (!to.empty())
        {
            // Each hop is checked like the record's own address.
            requestFile(flag, to, hops + 1);
            return;
        }
    }
    // Whether the file was staged is kept separately from its flag, which is set in every case.
    m_staged[flag] = stage(flag, response);
    setFlag(flag);
}

bool ParseScene::stage(int flag, HttpResponse* response)
{
    const std::string table = kFiles[flag].table;
    if (!response || !response->isSucceed())
    {
        refuse("download of " + table + " failed: " + (response ? response->getErrorBuffer() : "no response"));
        return false;
    }
    const int64_t code = response->getResponseCode();
    // Any 2xx is accepted here, unlike the record, which needs exactly 200.
    if (code < 200 || code > 299)
    {
        refuse("download of " + table + " answered " + std::to_string(code));
        return false;
    }
    const std::vector<char>& bytes = response->getResponseData();
    if (!isUsableContent(flag, bytes))
    {
        refuse("downloaded " + table + " is not usable");
        return false;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = stagingFolder() + fileName(filePath(flag));
    engine::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()));
    // The staging folder is created on the first file that needs it, since getCallback removed it
    // before the downloads began.
    if (!files->createDirectory(stagingFolder()) || !files->writeDataToFile(data, path))
    {
        refuse("cannot write " + path);
        return false;
    }
    return true;
}

std::string ParseScene::checkStaged()
{
    // The sheet's plist and image must both be staged or both left out, since a new plist over an
    // old image, or the reverse, would not match.
    if (m_staged[kSheetPlistFlag] != m_staged[kSheetImageFlag])
        return m_staged[kSheetPlistFlag] ? "the item icon sheet came without its image"
                                         : "the item icon image came without its sheet";
    if (m_staged[kSheetPlistFlag])
    {
        // A frame outside its image draws nothing: every icon cut from it would stay blank.
        const std::string staging = stagingFolder();
        engine::Image image;
        if (!image.initWithImageFile(staging + fileName(filePath(kSheetImageFlag))))
            return "the item icon image cannot be read back";
        const std::string problem = TableValidator::sheetProblem(
            engine::FileUtils::getInstance()->getValueMapFromFile(staging + fileName(filePath(kSheetPlistFlag))),
            static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight()));
        if (!problem.empty())
            return "the item icon sheet: " + problem;
    }
    // Table checks run only when a table or the icon sheet changed; a version holding only the
    // icon image skips them.
    bool tables = m_staged[kSheetPlistFlag];
    for (int flag : kTableFlags)
        tables = tables || m_staged[flag];
    if (!tables)
        return "";
    // The version is checked as the game will have it: tables it leaves out stay as they are installed.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string staging = stagingFolder();
    // Installed copies of unchanged tables are put beside the staged ones, so the validator checks
    // the set as it will be once installed. A table with no installed copy is left out.
    for (int flag : kTableFlags)
    {
        if (!m_staged[flag] && files->isFileExist(filePath(flag)) &&
            !copyFile(filePath(flag), staging + fileName(filePath(flag))))
            return "cannot copy " + filePath(flag) + " for the table check";
    }
    TableValidator validator("", resourceRoot(), staging);
    // The sheet the items are checked against is the staged one when present, otherwise the
    // installed one.
    const std::string sheet =
        m_staged[kSheetPlistFlag] ? staging + fileName(filePath(kSheetPlistFlag)) : filePath(kSheetPlistFlag);
    if (files->isFileExist(sheet))
        validator.replaceSheet("ItemIcon_ItemSheet.plist", sheet);
    const std::vector<TableProblem> problems = validator.validate();
    if (problems.empty())
        return "";
    // Only the first problem is spelled out: three problems give "table check: <first> (and 2
    // more)".
    std::string reason = "table check: " + TableValidator::describe(problems[0]);
    if (problems.size() > 1)
        reason += " (and " + std::to_string(problems.size() - 1) + " more)";
    return reason;
}

void ParseScene::finishVersion()
{
    // Staged files are only checked when every download went through, so a download failure is the
    // reason reported.
    if (m_refusal.empty())
    {
        const std::string problem = checkStaged();
        if (!problem.empty())
            refuse(problem);
    }
    if (!m_refusal.empty())
    {
        engine::logWarning("ParseScene: content version not saved: %s; the game keeps its content and fetches the "
                           "version again at the next start",
                           m_refusal.c_str());
        // The version is not saved, so the next start sees it as new again and repeats the
        // downloads.
        engine::FileUtils::getInstance()->removeDirectory(stagingFolder());
        return;
    }
    std::vector<std::string> names;
    for (int flag = 0; flag < kFileCount; ++flag)
    {
        if (m_staged[flag])
            names.push_back(fileName(filePath(flag)));
    }
    // The version and the record's values are saved once every file is in; an install cut short is finished,
    // values included, at the next start.
    if (ContentInstall::install(m_newVersion, names, m_recordValues) && m_staged[kItemListFlag])
    {
        if (ItemInfoDM* items = ItemInfoDM::create())
            GameSettings::getInstance()->setItemInfoDM(items);
    }
}

bool ParseScene::isUsableContent(int flag, const std::vector<char>& bytes)
{
    // The icon image is the only file that is not a property list; it is accepted when it decodes
    // as an image.
    if (flag == kSheetImageFlag)
    {
        engine::Image image;
        return !bytes.empty() && image.initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                         static_cast<ssize_t>(bytes.size()));
    }
    engine::Value root;
    if (!isPlistMap(bytes, root))
        return false;
    const engine::ValueMap& map = root.asValueMap();
    switch (flag)
    {
    case 0:
        return TrevanidInfoDM::isUsableTable(map);
    case 1:
        return TrevanidLastInfoDM::isUsableTable(map);
    case 2:
        return TrevanidDM::isUsableTable(map);
    case kSheetPlistFlag:
    {
        // A sheet is usable when it has a non-empty "frames" dictionary. Whether its frames fit
        // the image is checked later, in checkStaged.
        auto frames = map.find("frames");
        return frames != map.end() && frames->second.getType() == engine::Value::Type::MAP &&
               !frames->second.asValueMap().empty();
    }
    case kItemListFlag:
        return ItemInfoDM::isUsableTable(map);
    case 6:
        return AquariumInfoDM::isUsableTable(map);
    default:
        return false;
    }
}
