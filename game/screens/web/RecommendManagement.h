#pragma once

#include "engine/core/Data.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <functional>
#include <string>

/// The maker's recommended-apps list: a JSON document whose "appliInfo"
/// array holds one object per application ("appstoreId", "appName",
/// "Description", "img").
///
/// The document comes through the engine's HTTP client from the https
/// address the services name "recommendAppsDocumentUrl"; the answer reaches
/// the caller on the engine thread. Main thread only.
class RecommendManagement : public engine::Ref
{
public:
    /// The list, or null when there is none (no network, no address, a
    /// failed transfer, a bad document). Runs on the engine thread.
    using Done = std::function<void(const engine::ValueVector* apps)>;

    /// Largest document accepted.
    static constexpr size_t kMaxDocumentBytes = 1024 * 1024;
    /// How long the list may take in all, in seconds: one that never ends must not hold the HTTP client.
    static constexpr int kDocumentSeconds = 60;

    /// Autoreleased; makes "Library/App/" in the data folder.
    static RecommendManagement* create();

    /// Downloads the document and hands its entries to `done`; never calls
    /// `done` before returning. The manager stays alive until then.
    void recommendAppArr(const Done& done);

    /// The entries of a document, in order, dropping those whose
    /// "appstoreId" is the empty string; string members only. False (logged)
    /// when the text is not JSON or has no array "appliInfo".
    static bool parseDocument(const std::string& text, engine::ValueVector& out);

    /// The data folder joined with `name`.
    std::string filePath(const std::string& name) const;
    /// Writes `data` atomically to `filePath(getFileName())`; false (logged) when
    /// there is no file name or the write fails.
    bool saveData(const engine::Data& data) const;

    const std::string& getFileName() const { return m_fileName; }
    void setFileName(const std::string& name) { m_fileName = name; }
    const engine::ValueVector& getAppArr() const { return m_appArr; }
    void setAppArr(const engine::ValueVector& apps) { m_appArr = apps; }
    const engine::ValueMap& getAppDic() const { return m_appDic; }
    void setAppDic(const engine::ValueMap& apps) { m_appDic = apps; }

private:
    RecommendManagement() = default;
    bool init();

    std::string m_fileName;
    engine::ValueVector m_appArr;
    engine::ValueMap m_appDic;
};
