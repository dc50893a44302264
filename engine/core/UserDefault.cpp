/*
 * Keeps settings in an in-memory ValueMap that is loaded from a property-list file and written
 * back by flush. Values still left in the legacy XML file are drained along the way. Each getter
 * first runs migrateLegacy: the key's legacy element is found, its text is converted, stored
 * through the matching setter and flushed, and then the element is removed from the file. Every
 * setter goes through store, which checks the text, deletes the key's legacy element and marks the
 * map dirty. A store file that cannot be parsed is handed to DamagedFile so that flush does not
 * write over it.
 */
#include "engine/core/UserDefault.h"

#include "engine/core/AtomicWrite.h"
#include "engine/core/DamagedFile.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/PropertyList.h"

#include <locale.h> // Required for: strtod_l(): legacy numbers use a decimal point whatever the locale
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace engine
{

UserDefault* UserDefault::s_instance = nullptr;
std::string UserDefault::s_legacyFilePath;
bool UserDefault::s_legacyFilePathSet = false;

namespace
{

const char* kStoreFileName = "UserDefault.plist";
const char* kLegacyFileName = "UserDefault.xml";

double parseDecimal(const char* text)
{
    // Created once, on first use. strtod_l with this locale reads "2.5" as 2.5 even when the
    // process locale uses a decimal comma.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, cLocale);
}

// The legacy element for key, with `document` holding the parsed file; null when there is none.
tinyxml2::XMLElement* findLegacyXMLNode(const char* key, const std::string& path, tinyxml2::XMLDocument& document)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // A null key, an unset path or a missing file all mean there is no legacy value.
    if (!key || path.empty() || !fileUtils || !fileUtils->isFileExist(path))
        return nullptr;

    std::string text = fileUtils->getStringFromFile(path);
    if (text.empty())
    {
        logWarning("UserDefault: can not read xml file");
        return nullptr;
    }
    // The file is parsed into the caller's document, so the returned element stays valid, and
    // deletable from it, while that document lives.
    document.Parse(text.c_str(), text.size());
    tinyxml2::XMLElement* root = document.RootElement();
    if (!root)
    {
        logWarning("UserDefault: read root node error");
        return nullptr;
    }
    tinyxml2::XMLElement* node = root->FirstChildElement();
    // A root with no child elements means every value has been drained. The file is deleted here,
    // on the first lookup after its last element went.
    if (!node)
    {
        remove(path.c_str());
        return nullptr;
    }
    for (; node; node = node->NextSiblingElement())
    {
        // The first element named after the key is the one used.
        if (std::strcmp(node->Name(), key) == 0)
            return node;
    }
    return nullptr;
}

void removeLegacyXMLNode(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* node, const std::string& path)
{
    if (!node)
        return;
    // The whole remaining document is printed and written, so the other keys' elements stay in the
    // file.
    document.DeleteNode(node);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating 0.
    int error = 0;
    if (!writeFileAtomically(path, printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1), &error))
        logWarning("UserDefault: failed to rewrite %s: %s", path.c_str(), std::strerror(error));
}

// Drains the key's legacy element: a legacy value wins over the store's. `save` stores and flushes it.
template <typename Convert, typename Save>
auto migrateLegacy(const char* key, const std::string& path, Convert convert, Save save)
    -> std::optional<decltype(convert(""))>
{
    // This document owns the element found below, so it must outlive the removal.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* node = findLegacyXMLNode(key, path, document);
    if (!node)
        return std::nullopt;
    const char* text = node->GetText();
    // An element with no text is dropped without yielding a value, and the store answers instead.
    if (!text)
    {
        removeLegacyXMLNode(document, node, path);
        return std::nullopt;
    }
    auto value = convert(text);
    // The value is saved and flushed before its element leaves the legacy file. save goes through
    // a setter, whose store already deletes the element through its own document; the removal
    // below then writes the same content again.
    save(value);
    removeLegacyXMLNode(document, node, path);
    return value;
}

} // namespace

const char* UserDefault::storeFileName()
{
    return kStoreFileName;
}

UserDefault* UserDefault::getInstance()
{
    if (!s_instance)
    {
        // The legacy path is set before the constructor runs. new (nothrow) leaves the instance
        // null when allocation fails, and a later call tries again.
        initXMLFilePath();
        s_instance = new (std::nothrow) UserDefault();
    }
    return s_instance;
}

void UserDefault::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void UserDefault::initXMLFilePath()
{
    // Set at most once. Without FileUtils, the path stays empty and the flag stays false, so a
    // later call can try again. An empty path turns migration off.
    if (s_legacyFilePathSet)
        return;
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils)
        return;
    s_legacyFilePath = fileUtils->getCachesPath() + kLegacyFileName;
    s_legacyFilePathSet = true;
}

UserDefault::UserDefault()
{
    FileUtils* fileUtils = FileUtils::getInstance();
    // Without FileUtils, the store path stays empty: load reads nothing and every flush with
    // pending changes fails.
    if (fileUtils)
        m_storePath = fileUtils->getWritablePath() + kStoreFileName;
    load();
}

UserDefault::~UserDefault()
{
    flush();
}

void UserDefault::load()
{
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils || m_storePath.empty() || !fileUtils->isFileExist(m_storePath))
        return;
    Data data = fileUtils->getDataFromFile(m_storePath);
    Value root;
    // A file that exists but is not a property list with a map at its root counts as damaged, and
    // the store starts empty.
    if (data.isNull() ||
        !PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                             root) ||
        root.getType() != Value::Type::MAP)
    {
        // Kept aside: the next flush would otherwise write over what may still be recovered from it.
        m_damaged.emplace(m_storePath, KeepAsideWords{"UserDefault", LogLevel::Warning,
                                                      "UserDefault: " + m_storePath + " is not a settings file",
                                                      "starting empty", "{damage}; {goingOn} (kept as {to}{before})",
                                                      ", the copy kept there before moved to {earlier}"});
        // When setAside succeeds, the damaged file is out of the way and the record is dropped.
        // Otherwise flush asks keepBeforeWrite again before it writes.
        if (m_damaged->setAside())
            m_damaged.reset();
        return;
    }
    m_values = std::move(root.asValueMap());
}

bool UserDefault::flush()
{
    // Nothing has changed since the last successful write, so the disk is not touched.
    if (!m_dirty)
        return true;
    // While the damaged file cannot be kept aside, nothing is written and m_dirty stays set, so
    // the changes remain in memory for a later flush.
    if (m_damaged && !m_damaged->keepBeforeWrite())
    {
        logWarning("UserDefault: failed to save %s: %s", m_storePath.c_str(), m_damaged->refusal().c_str());
        return false;
    }
    m_damaged.reset();
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils || m_storePath.empty() || !fileUtils->writeValueMapToFile(m_values, m_storePath))
    {
        logWarning("UserDefault: failed to save %s", m_storePath.c_str());
        return false;
    }
    // Cleared only after a successful write, so the next flush tries again after a failed one.
    m_dirty = false;
    return true;
}

const Value* UserDefault::find(const char* key) const
{
    if (!key)
        return nullptr;
    auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &found->second;
}

void UserDefault::store(const char* key, Value value)
{
    if (!key)
        return;
    // One such string would make every later flush fail, and with it every later setting.
    if (!PropertyList::isEncodableText(key))
    {
        logWarning("UserDefault: refused a key that is not valid UTF-8 text");
        return;
    }
    // Of the value types, only strings are checked here.
    if (value.getType() == Value::Type::STRING && !PropertyList::isEncodableText(value.asString()))
    {
        logWarning("UserDefault: refused the value of '%s': not valid UTF-8 text", key);
        return;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    // Setting a key also discards its legacy element, so an older legacy value cannot later win
    // over this one in a getter.
    removeLegacyXMLNode(document, findLegacyXMLNode(key, s_legacyFilePath, document), s_legacyFilePath);
    m_values[key] = std::move(value);
    m_dirty = true;
}

void UserDefault::deleteValueForKey(const char* key)
{
    // Erasing a missing key leaves m_dirty as it was. The flush then writes only if earlier
    // changes are pending.
    if (key && m_values.erase(key) > 0)
        m_dirty = true;
    flush();
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    // Legacy text converts to true only when it is exactly "true": "TRUE" and "1" give false.
    auto legacy = migrateLegacy(
        key, s_legacyFilePath, [](const char* text) { return std::strcmp(text, "true") == 0; },
        [&](const auto& value)
        {
            setBoolForKey(key, value);
            flush();
        });
    if (legacy)
        return *legacy;
    const Value* value = find(key);
    // A map here is a stored data block, so it gives the default instead of a converted value.
    return value && value->getType() != Value::Type::MAP ? value->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    // atoi reads the leading digits: "12abc" gives 12 and "abc" gives 0.
    auto legacy = migrateLegacy(
        key, s_legacyFilePath, [](const char* text) { return atoi(text); },
        [&](const auto& value)
        {
            setIntegerForKey(key, value);
            flush();
        });
    if (legacy)
        return *legacy;
    const Value* value = find(key);
    return value && value->getType() != Value::Type::MAP ? value->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue)
{
    auto legacy = migrateLegacy(
        key, s_legacyFilePath, [](const char* text) { return static_cast<float>(parseDecimal(text)); },
        [&](const auto& value)
        {
            setFloatForKey(key, value);
            flush();
        });
    if (legacy)
        return *legacy;
    const Value* value = find(key);
    return value && value->getType() != Value::Type::MAP ? value->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    auto legacy = migrateLegacy(key, s_legacyFilePath, parseDecimal,
                                [&](const auto& value)
                                {
                                    setDoubleForKey(key, value);
                                    flush();
                                });
    if (legacy)
        return *legacy;
    const Value* value = find(key);
    return value && value->getType() != Value::Type::MAP ? value->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    auto legacy = migrateLegacy(
        key, s_legacyFilePath, [](const char* text) { return std::string(text); },
        [&](const auto& value)
        {
            setStringForKey(key, value);
            flush();
        });
    if (legacy)
        return *legacy;
    const Value* value = find(key);
    return value && value->getType() != Value::Type::MAP ? value->asString() : defaultValue;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue)
{
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* node = findLegacyXMLNode(key, s_legacyFilePath, document);
    if (node)
    {
        const char* text = node->GetText();
        if (!text)
        {
            removeLegacyXMLNode(document, node, s_legacyFilePath);
        }
        else
        {
            unsigned char* bytes = nullptr;
            int length = base64Decode(reinterpret_cast<const unsigned char*>(text),
                                      static_cast<unsigned int>(std::strlen(text)), &bytes);
            // Text that is not base64 stays in the file; the store answers instead.
            if (bytes)
            {
                Data data;
                data.fastSet(bytes, length);
                // Stored and flushed before its element is removed, as in migrateLegacy.
                setDataForKey(key, data);
                flush();
                removeLegacyXMLNode(document, node, s_legacyFilePath);
                return data;
            }
        }
    }

    const Value* value = find(key);
    // Only a map holding the kDataTag entry is a data block. Any other value, or a map without the
    // tag, gives the default.
    if (value && value->getType() == Value::Type::MAP)
    {
        const ValueMap& wrapper = value->asValueMap();
        auto encoded = wrapper.find(kDataTag);
        if (encoded != wrapper.end())
        {
            std::string text = encoded->second.asString();
            unsigned char* bytes = nullptr;
            int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<unsigned int>(text.size()), &bytes);
            Data data;
            // When the stored text does not decode, an empty Data is returned, not the default.
            if (bytes)
                data.fastSet(bytes, length);
            return data;
        }
    }
    return defaultValue;
}

void UserDefault::setBoolForKey(const char* key, bool value)
{
    store(key, Value(value));
}

void UserDefault::setIntegerForKey(const char* key, int value)
{
    store(key, Value(value));
}

void UserDefault::setFloatForKey(const char* key, float value)
{
    store(key, Value(value));
}

void UserDefault::setDoubleForKey(const char* key, double value)
{
    store(key, Value(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value)
{
    store(key, Value(value));
}

void UserDefault::setDataForKey(const char* key, const Data& value)
{
    ValueMap wrapper;
    // A null Data is encoded with a length of 0.
    wrapper[kDataTag] =
        Value(base64Encode(value.getBytes(), value.isNull() ? 0 : static_cast<size_t>(value.getSize())));
    store(key, Value(std::move(wrapper)));
}

} // namespace engine
