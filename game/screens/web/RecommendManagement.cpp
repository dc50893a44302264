/*
 * Downloads a JSON list of recommended apps, parses it and keeps the entries on the manager.
 * `recommendAppArr` sends a GET request capped by `kMaxDocumentBytes` and a deadline of
 * `kDocumentSeconds`. Its callback parses the body with `parseDocument`, stores the result through
 * `setAppArr` and passes the stored list to `done`; every failed path passes null instead. Both
 * the callback and the early return hold a `RefPtr` to the manager, so it lives until `done` has
 * run. `filePath` and `saveData` work under the engine's writable path, where `init` makes
 * "Library/App/".
 */
#include "game/screens/web/RecommendManagement.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/Create.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/json/Json.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"

#include "game/data/GSUtilIOS.h"

#include <chrono>
#include <cstring>
#include <new>

RecommendManagement* RecommendManagement::create()
{
    auto* management = new (std::nothrow) RecommendManagement();
    return engine::finishCreate(management, management && management->init());
}

bool RecommendManagement::init()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = filePath("Library/App/");
    // A folder that cannot be made is only logged: `init` still returns true, so creation never
    // fails on it.
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder))
        engine::logWarning("RecommendManagement: cannot make %s", folder.c_str());
    return true;
}

std::string RecommendManagement::filePath(const std::string& name) const
{
    return engine::FileUtils::getInstance()->getWritablePath() + name;
}

bool RecommendManagement::saveData(const engine::Data& data) const
{
    if (m_fileName.empty())
    {
        engine::logWarning("RecommendManagement: no file name set, the list is not saved");
        return false;
    }
    const std::string path = filePath(m_fileName);
    int error = 0;
    // A null `Data` is written with length 0. When the write fails, `error` receives the failure
    // code that `strerror` prints below.
    if (engine::writeFileAtomically(path, data.getBytes(), data.isNull() ? 0 : static_cast<size_t>(data.getSize()),
                                    &error))
        return true;
    engine::logWarning("RecommendManagement: failed to write %s: %s", path.c_str(), std::strerror(error));
    return false;
}

bool RecommendManagement::parseDocument(const std::string& text, engine::ValueVector& out)
{
    out.clear();
    engine::Json* root = engine::Json_parse(text.c_str());
    // `Json_getItem` is asked only of an object root. Text that is not JSON, or a root array, ends
    // at the "no list" branch.
    engine::Json* list = root && root->type == engine::Json_Object ? engine::Json_getItem(root, "appliInfo") : nullptr;
    if (!list || list->type != engine::Json_Array)
    {
        engine::logWarning("RecommendManagement: the document has no list \"appliInfo\"");
        engine::Json_dispose(root);
        return false;
    }
    for (engine::Json* entry = list->child; entry; entry = entry->next)
    {
        if (entry->type != engine::Json_Object)
            continue;
        engine::ValueMap app;
        for (engine::Json* field = entry->child; field; field = field->next)
        {
            // Only named string members are kept. For example, `{"appstoreId": 123}` loses the id,
            // and its entry is then kept because there is no id to find.
            if (field->type == engine::Json_String && field->name)
                app[field->name] = engine::Value(field->valueString);
        }
        // An entry is dropped only when "appstoreId" is present and empty. An entry without it
        // passes.
        auto id = app.find("appstoreId");
        if (id != app.end() && id->second.asString().empty())
            continue;
        out.emplace_back(std::move(app));
    }
    engine::Json_dispose(root);
    return true;
}

void RecommendManagement::recommendAppArr(const Done& done)
{
    // The manager is autoreleased by `create`, so this reference keeps it alive until a callback
    // has called `done`.
    engine::RefPtr<RecommendManagement> self(this);
    const std::string address = GSUtilIOS::serviceAddress("recommendAppsDocumentUrl");
    engine::network::HttpClient* client = engine::network::HttpClient::getInstance();
    // `compare` returns nonzero for any address shorter than eight characters, so an empty address
    // also lands here, just without the warning.
    if (address.compare(0, 8, "https://") != 0 || !client)
    {
        // Only over https: the list leads to store pages.
        if (!address.empty())
            engine::logWarning("RecommendManagement: the document address is not https, not downloaded");
        // Posted rather than called, so `done` never runs before this method returns.
        engine::Director::getInstance()->getScheduler()->performFunctionInEngineThread([self, done] { done(nullptr); });
        return;
    }
    auto request = engine::RefPtr<engine::network::HttpRequest>::adopt(new engine::network::HttpRequest());
    request->setRequestType(engine::network::HttpRequest::Type::GET);
    request->setUrl(address);
    request->setMaxResponseSize(kMaxDocumentBytes);
    request->setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(kDocumentSeconds));
    request->setResponseCallback(
        [self, done](engine::network::HttpClient*, engine::network::HttpResponse* response)
        {
            // A transfer that succeeds with any code other than 200 also gives no list.
            if (!response->isSucceed() || response->getResponseCode() != 200)
            {
                engine::logInfo("RecommendManagement: no list (HTTP %ld)",
                                static_cast<long>(response->getResponseCode()));
                done(nullptr);
                return;
            }
            const std::vector<char>& body = response->getResponseData();
            engine::ValueVector apps;
            if (!parseDocument(std::string(body.begin(), body.end()), apps))
            {
                done(nullptr);
                return;
            }
            self->setAppArr(apps);
            // `done` gets a pointer into the manager's own copy, not to the local `apps`.
            done(&self->getAppArr());
        });
    client->send(request.get());
}
