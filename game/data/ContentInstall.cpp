#include "game/data/ContentInstall.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

#include "game/data/DataFiles.h"
#include "game/data/GameSettings.h"
#include "game/data/RecordJournal.h"

#include <filesystem>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

const char* const kVersionField = "Version";
const char* const kFilesField = "Files";
const char* const kInstallValuesField = "Values";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A content file's name as the sync writes it: "<bundle id>.<name>" of a table or an image, nothing that
/// leaves the folder; never a record, which an install must not replace.
bool isContentFileName(const std::string& name)
{
    const std::string prefix = engine::FileUtils::getBundleIdentifier() + ".";
    return name.size() > prefix.size() && name.size() <= 128 && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && (endsWith(name, ".plist") || endsWith(name, ".png"));
}

/// A save-map value a content record may set: the bonus is paid as gold, so it is never negative.
bool isRecordValue(const std::string& key, const Value& value)
{
    return key == ContentInstall::kYoyakuPointKey && value.getType() == Value::Type::INTEGER && value.asInt() >= 0 &&
           value.asInt() <= ContentInstall::kMaxYoyakuPoint;
}

// lstat, not stat: a link is looked at, never followed.
std::filesystem::file_type typeOf(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type();
}

std::string withoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

struct InstallIntent
{
    std::string version;
    std::vector<std::string> names;
    ValueMap values;
};

bool parseInstallIntent(const ValueMap& map, InstallIntent& intent)
{
    auto version = map.find(kVersionField);
    auto names = map.find(kFilesField);
    if (version == map.end() || version->second.getType() != Value::Type::STRING ||
        version->second.asString().empty() || version->second.asString().size() > ContentInstall::kMaxVersionLength ||
        names == map.end() || names->second.getType() != Value::Type::VECTOR)
        return false;
    intent.version = version->second.asString();
    for (const Value& name : names->second.asValueVector())
    {
        if (name.getType() != Value::Type::STRING || !isContentFileName(name.asString()))
            return false;
        intent.names.push_back(name.asString());
    }
    auto values = map.find(kInstallValuesField);
    if (values == map.end())
        return true;
    if (values->second.getType() != Value::Type::MAP)
        return false;
    for (const auto& [key, value] : values->second.asValueMap())
    {
        if (!isRecordValue(key, value))
            return false;
    }
    intent.values = values->second.asValueMap();
    return true;
}

/// Why the intent cannot give one whole version; empty when every named file is staged or in place. Every
/// name is looked at before anything moves, so a refused intent moves nothing.
std::string whyNotWhole(const InstallIntent& intent)
{
    const std::string staging = ContentInstall::stagingFolder();
    const std::filesystem::file_type folder = typeOf(withoutSlash(staging));
    if (folder == std::filesystem::file_type::symlink)
        return "the staging folder " + staging + " is a symbolic link";
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (const std::string& name : intent.names)
    {
        const std::filesystem::file_type staged = typeOf(staging + name);
        if (staged == std::filesystem::file_type::regular)
            continue;
        if (staged != std::filesystem::file_type::not_found)
            return "staged " + name + " is not a plain file";
        if (typeOf(writable + name) != std::filesystem::file_type::regular)
            return name + " is neither staged nor in place";
    }
    return "";
}

/// The content install's journal.
class InstallJournal : public RecordJournal
{
public:
    // Finished before the steps' (see StepJournal).
    InstallJournal()
        : RecordJournal(ContentInstall::kIntentRecord, DataFiles::recordPath, "Content: the install intent",
                        "the version is fetched again", 0)
    {
    }

    /// Moves in what is still staged, then saves the version and its values. A file no longer staged was moved
    /// in before (`whyNotWhole` has seen it in place).
    bool apply(const InstallIntent& intent) const
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string staging = ContentInstall::stagingFolder();
        for (const std::string& name : intent.names)
        {
            const std::string staged = staging + name;
            if (files->isFileExist(staged) && !files->renameFile(staged, files->getWritablePath() + name))
            {
                engine::logError("Content: %s of version %s could not be moved into place; the install is "
                                 "finished at the next start",
                                 name.c_str(), intent.version.c_str());
                return false;
            }
            reached(name);
        }
        if (!GameSettings::saveParseVersion(intent.version, intent.values))
        {
            engine::logError("Content: version %s could not be saved; the install is finished at the next start",
                             intent.version.c_str());
            return false;
        }
        reached("version");
        return true;
    }

protected:
    bool applyLeftover(const ValueMap& map, std::string& refusal) override
    {
        m_leftover = InstallIntent();
        if (!parseInstallIntent(map, m_leftover))
            refusal = "is damaged";
        else if (const std::string why = whyNotWhole(m_leftover); !why.empty())
            refusal = "cannot be finished: " + why;
        return refusal.empty() && apply(m_leftover);
    }

    void leftoverEnded(Leftover leftover) override
    {
        const std::string staging = ContentInstall::stagingFolder();
        if (leftover == Leftover::Finished)
        {
            reached("done");
            engine::FileUtils::getInstance()->removeDirectory(staging);
            engine::logInfo("Content: finished installing version %s (%d files) of a process that ended during it",
                            m_leftover.version.c_str(), static_cast<int>(m_leftover.names.size()));
        }
        // A link is removed, not followed: the next sync stages into a folder of its own. The version stays
        // unsaved, so the next sync installs it whole again.
        else if (leftover == Leftover::SetAside && typeOf(withoutSlash(staging)) == std::filesystem::file_type::symlink)
            engine::FileUtils::getInstance()->removeDirectory(staging);
    }

private:
    InstallIntent m_leftover;
};

// Never destroyed: a record may be read while the program ends.
InstallJournal& s_installJournal = *new InstallJournal();

} // namespace

std::string ContentInstall::stagingFolder()
{
    return engine::FileUtils::getInstance()->getWritablePath() + engine::FileUtils::getBundleIdentifier() +
           ".ContentSync/";
}

bool ContentInstall::install(const std::string& version, const std::vector<std::string>& names,
                             const engine::ValueMap& values)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (version.empty() || version.size() > kMaxVersionLength)
    {
        engine::logError("Content: a version of %zu characters is refused; nothing installed", version.size());
        return false;
    }
    for (const auto& [key, value] : values)
    {
        if (!isRecordValue(key, value))
        {
            engine::logError("Content: version %s brings %s = %s, which is refused; nothing installed", version.c_str(),
                             key.c_str(), value.asString().c_str());
            return false;
        }
    }
    // Only a whole version may be promised: the start-up takes a file missing from the staging folder for one
    // already moved in.
    for (const std::string& name : names)
    {
        if (!isContentFileName(name) || typeOf(stagingFolder() + name) != std::filesystem::file_type::regular)
        {
            engine::logError("Content: %s of version %s is not staged; nothing installed", name.c_str(),
                             version.c_str());
            return false;
        }
    }
    const InstallIntent intent{version, names, values};
    const std::string refusal = whyNotWhole(intent);
    if (!refusal.empty())
    {
        engine::logError("Content: %s; version %s not installed", refusal.c_str(), version.c_str());
        return false;
    }
    ValueVector list;
    for (const std::string& name : names)
        list.push_back(Value(name));
    const RecordJournal::Written written = s_installJournal.write(
        ValueMap{{kVersionField, Value(version)}, {kFilesField, Value(list)}, {kInstallValuesField, Value(values)}},
        [&intent] { return s_installJournal.apply(intent); });
    if (written == RecordJournal::Written::NotBegun)
        engine::logError("Content: the install intent %s could not be written; nothing installed",
                         s_installJournal.intentPath().c_str());
    if (written != RecordJournal::Written::Whole)
        return false;
    files->removeDirectory(stagingFolder());
    return true;
}

bool ContentInstall::finishLeftover()
{
    return s_installJournal.finishLeftover();
}

void ContentInstall::setBoundaryHook(std::function<void(const std::string& boundary)> hook)
{
    s_installJournal.setBoundaryHook(std::move(hook));
}
