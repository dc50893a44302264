#pragma once

#include "engine/core/DamagedFile.h"
#include "engine/core/Data.h"
#include "engine/core/Value.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace engine
{

/// The small persistent key-value store for settings: bools, integers, floats, doubles, strings and byte
/// blocks under string keys.
///
/// Values live in memory and in a property-list file of our own, "UserDefault.plist" in the writable folder
/// (FileUtils::getWritablePath), written atomically by `flush` (setters do not flush; the destructor flushes
/// what is left). A key holds one value whatever its type; a later setter replaces it.
///
/// Legacy migration: whenever a key is read or written, a value for it still present in the legacy
/// "UserDefault.xml" of the caches folder (FileUtils::getCachesPath) moves into the store and its element is
/// removed from that file; the file is deleted once it has no element left. Legacy texts convert as: bool true
/// only for exactly "true", integers by atoi, floats and doubles as decimal text (locale-independent), strings
/// unchanged, data as base64.
///
/// Main thread only.
class UserDefault
{
public:
    static UserDefault* getInstance();
    static void destroyInstance();
    /// Sets the legacy file's path once per process (FileUtils must exist).
    static void initXMLFilePath();
    /// The store's file name in the writable folder.
    static const char* storeFileName();

    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    /// A stored number comes back as its text; a stored data block gives the default.
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    /// Only a stored data block is returned; any other value gives the default.
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    /// Writes the store to disk when it changed; false when the write failed (the previous file stays). A
    /// damaged file the store started empty from is kept aside first, and while it cannot be the write fails.
    virtual bool flush();
    /// Removes the key and flushes; the legacy file is not consulted.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    /// The store file's full path, fixed when the instance is created.
    const std::string& getStorePath() const { return m_storePath; }

protected:
    UserDefault();

private:
    // Stored beside a key when it holds a data block (the property-list mapping has no byte-block type).
    static constexpr const char* kDataTag = "base64";

    const Value* find(const char* key) const;
    void store(const char* key, Value value);
    void load();

    std::string m_storePath;
    ValueMap m_values;
    bool m_dirty = false;
    /// The damaged store file read at start, while it waits to be kept aside.
    std::optional<DamagedFile> m_damaged;

    static UserDefault* s_instance;
    static std::string s_legacyFilePath;
    static bool s_legacyFilePathSet;
};

} // namespace engine
