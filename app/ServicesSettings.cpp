/*
 * Reads a JSON object of service settings and keeps only the keys in keys() whose value has the
 * listed type: strings and booleans go to m_values (booleans stored as "true" or "false" text),
 * numbers to m_numbers. checkFile() only validates a file, while loadFile() and loadText() replace
 * all held values. The getters answer an empty string, false or the caller's fallback for anything
 * absent.
 */
#include "app/ServicesSettings.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

const std::vector<ServicesSettings::Key>& ServicesSettings::keys()
{
    // Built once on the first call; each name has exactly one type, and loadText() looks names up
    // here.
    static const std::vector<Key> table = {
        {"analyticsTrackingId", Type::STRING},
        {"backendApplicationId", Type::STRING},
        {"backendClientKey", Type::STRING},
        {"backendRestKey", Type::STRING},
        {"bannerApplicationId", Type::STRING},
        {"interstitialApplicationId", Type::STRING},
        {"videoGameId", Type::STRING},
        {"videoReady", Type::BOOLEAN},
        {"videoRewardKey", Type::STRING},
        {"videoSkipped", Type::BOOLEAN},
        {"storeApplicationId", Type::STRING},
        {"recommendAppsUrl", Type::STRING},
        {"makerHomepageUrl", Type::STRING},
        {"shareResult", Type::STRING},
        {"contentBaseUrl", Type::STRING},
        {"contentCertificatePin", Type::STRING},
        {"networkOffline", Type::BOOLEAN},
        {"recommendAppsDocumentUrl", Type::STRING},
        {"recommendAppsImageUrl", Type::STRING},
        {"storeCatalogue", Type::STRING},
        {"storeReceiptKey", Type::STRING},
        {"storeOutcome", Type::STRING},
        {"shareSuffix", Type::STRING},
        {"contentSyncDeadlineSeconds", Type::NUMBER},
        {"urlOpener", Type::STRING},
    };
    return table;
}

namespace
{

/// Far above any real settings file; a device or a huge file is not read at all.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

// Reads at most kMaxFileBytes, which is 1 << 20 = 1,048,576 bytes.
bool readSettingsText(const std::string& path, std::string& text)
{
    // The error_code overloads do not throw; a failure set by either check also rejects the file.
    std::error_code failure;
    // Only a plain file: a folder gives nothing, and a device or a pipe could be read for ever.
    if (!std::filesystem::is_regular_file(path, failure) || std::filesystem::file_size(path, failure) > kMaxFileBytes ||
        failure)
        return false;
    // Binary mode keeps the bytes unchanged for the parser.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}

} // namespace

bool ServicesSettings::checkFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!readSettingsText(path, text))
    {
        error = "the services settings " + path + " cannot be read (a file of at most 1 MB)";
        return false;
    }
    // Parsed only to check the root type; the tree is freed at once.
    engine::Json* root = engine::Json_parse(text.c_str());
    const bool object = root && root->type == engine::Json_Object;
    engine::Json_dispose(root);
    if (!object)
        error = "the services settings " + path + " are not a JSON object";
    return object;
}

bool ServicesSettings::loadFile(const std::string& path)
{
    std::string text;
    if (!readSettingsText(path, text))
    {
        m_values.clear();
        m_numbers.clear();
        engine::logWarning("Services: settings file %s cannot be read", path.c_str());
        return false;
    }
    return loadText(text, path);
}

bool ServicesSettings::loadText(const std::string& text, const std::string& origin)
{
    // Cleared first, so text that is not an object leaves no values at all.
    m_values.clear();
    m_numbers.clear();
    engine::Json* root = engine::Json_parse(text.c_str());
    if (!root || root->type != engine::Json_Object)
    {
        engine::Json_dispose(root);
        engine::logWarning("Services: settings %s are not a JSON object", origin.c_str());
        return false;
    }
    for (engine::Json* item = root->child; item; item = item->next)
    {
        // An unnamed item gets "", which matches no key and is reported as unknown.
        const std::string name = item->name ? item->name : "";
        const Key* key = nullptr;
        for (const Key& known : keys())
        {
            if (name == known.name)
                key = &known;
        }
        if (!key)
        {
            engine::logWarning("Services: unknown key '%s' in %s, ignored", name.c_str(), origin.c_str());
            continue;
        }
        // A repeated key overwrites the earlier value. A value of the wrong kind is skipped:
        // "videoReady": "true" as a string is rejected, so getBool("videoReady") stays false.
        if (key->type == Type::STRING && item->type == engine::Json_String)
            m_values[name] = item->valueString;
        else if (key->type == Type::BOOLEAN && (item->type == engine::Json_True || item->type == engine::Json_False))
            m_values[name] = item->type == engine::Json_True ? "true" : "false";
        else if (key->type == Type::NUMBER && item->type == engine::Json_Number)
            m_numbers[name] = item->valueFloat;
        else
            engine::logWarning("Services: key '%s' in %s has the wrong type, ignored", name.c_str(), origin.c_str());
    }
    engine::Json_dispose(root);
    // True even when keys were ignored; only a non-object fails.
    return true;
}

std::string ServicesSettings::getString(const std::string& key) const
{
    auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

bool ServicesSettings::getBool(const std::string& key) const
{
    // True only for a stored "true"; a missing key is false.
    return getString(key) == "true";
}

double ServicesSettings::getNumber(const std::string& key, double fallback) const
{
    auto found = m_numbers.find(key);
    // Example: with no "contentSyncDeadlineSeconds" in the file the caller's fallback comes back
    // unchanged.
    return found == m_numbers.end() ? fallback : found->second;
}
