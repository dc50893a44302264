#include "game/data/ContentInstall.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

#include "game/data/DataFiles.h"
#include "game/data/GSUtil.h"
#include "game/data/GameSettings.h"

#include <filesystem>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace
{

const char* const kVersionField = "Version";
const char* const kFilesField = "Files";
const char* const kValuesField = "Values";

// An install of this process is being written or finished: its own reads must not finish it again.
bool s_installing = false;

std::function<void(const std::string&)>& installHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

void reached(const std::string& boundary)
{
    if (installHook())
        installHook()(boundary);
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// A content file's name as the sync writes it: "<bundle id>.<name>" of a table or an image, nothing that
/// leaves the folder; never a record, which an install must not replace.
bool isContentFileName(const std::string& name)
{
    const std::string prefix = GSUtil::getInstance()->getBundleIdentifier() + ".";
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

struct Intent
{
    std::string version;
    std::vector<std::string> names;
    ValueMap values;
};

bool parseIntent(const ValueMap& map, Intent& intent)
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
    auto values = map.find(kValuesField);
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
std::string whyNotWhole(const Intent& intent)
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

/// Moves in what is still staged, saves the version and its values, removes the intent and the staging
/// folder. A file no longer staged was moved in before (`whyNotWhole` has seen it in place).
bool complete(const Intent& intent, const std::string& intentPath)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string staging = ContentInstall::stagingFolder();
    for (const std::string& name : intent.names)
    {
        const std::string staged = staging + name;
        if (files->isFileExist(staged) && !files->renameFile(staged, files->getWritablePath() + name))
        {
            engine::logError("Content: %s of version %s could not be moved into place; the install is finished "
                             "at the next start",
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
    if (!files->removeFile(intentPath))
    {
        engine::logError("Content: the install intent %s could not be removed", intentPath.c_str());
        return false;
    }
    reached("done");
    files->removeDirectory(staging);
    return true;
}

} // namespace

std::string ContentInstall::stagingFolder()
{
    return engine::FileUtils::getInstance()->getWritablePath() + GSUtil::getInstance()->getBundleIdentifier() +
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
    const Intent intent{version, names, values};
    const std::string refusal = whyNotWhole(intent);
    if (!refusal.empty())
    {
        engine::logError("Content: %s; version %s not installed", refusal.c_str(), version.c_str());
        return false;
    }
    s_installing = true;
    reached("start");
    ValueVector list;
    for (const std::string& name : names)
        list.push_back(Value(name));
    const std::string intentPath = DataFiles::recordPath(kIntentRecord);
    bool done = false;
    if (!files->writeToFile(
            ValueMap{{kVersionField, Value(version)}, {kFilesField, Value(list)}, {kValuesField, Value(values)}},
            intentPath))
        engine::logError("Content: the install intent %s could not be written; nothing installed", intentPath.c_str());
    else
    {
        reached("intent");
        done = complete(intent, intentPath);
    }
    s_installing = false;
    return done;
}

bool ContentInstall::finishLeftover()
{
    if (s_installing)
        return true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = DataFiles::recordPath(kIntentRecord);
    if (!files->isFileExist(path))
        return true;
    s_installing = true;
    Intent intent;
    bool finished = false;
    const bool parsed = parseIntent(DataFiles::readRecord(path), intent);
    // readRecord has already moved a file that does not parse aside.
    const std::string refusal = !parsed ? "is damaged" : whyNotWhole(intent);
    if (!refusal.empty())
    {
        // The version stays unsaved, so the next sync installs it whole again.
        const std::string kept = path + ".corrupt";
        const std::string what = parsed ? "cannot be finished: " + refusal : refusal;
        if (files->isFileExist(path) && !files->renameFile(path, kept))
            engine::logError("Content: the install intent %s %s and could not be moved aside", path.c_str(),
                             what.c_str());
        else
            engine::logError("Content: the install intent %s %s; moved to %s, the version is fetched again",
                             path.c_str(), what.c_str(), kept.c_str());
        // A link is removed, not followed: the next sync stages into a folder of its own.
        if (typeOf(withoutSlash(stagingFolder())) == std::filesystem::file_type::symlink)
            files->removeDirectory(stagingFolder());
    }
    else
    {
        finished = complete(intent, path);
        if (finished)
            engine::logInfo("Content: finished installing version %s (%d files) of a process that ended during it",
                            intent.version.c_str(), static_cast<int>(intent.names.size()));
    }
    s_installing = false;
    return finished;
}

void ContentInstall::setBoundaryHook(std::function<void(const std::string& boundary)> hook)
{
    installHook() = std::move(hook);
}
