#pragma once

#include <map>
#include <string>
#include <vector>

/// The keys and addresses of the outside services and their stand-ins, read
/// from one JSON file (its schema: ServicesSettings.schema.json beside this
/// file; the shipped default is "services.json" among the resources).
///
/// Values are secrets or deployment values and are never logged: log lines
/// name the file and the key only. Unknown keys and values of the wrong type
/// are reported and ignored; a missing key reads as empty (false, or the caller's fallback number).
class ServicesSettings
{
public:
    static constexpr const char* kFileName = "services.json";

    enum class Type
    {
        STRING,
        BOOLEAN,
        NUMBER,
    };
    struct Key
    {
        const char* name;
        Type type;
    };

    /// Every key the reader knows, in the schema's order.
    static const std::vector<Key>& keys();

    /// Reads the file; false (logged, settings emptied) when it cannot be
    /// read or is not a JSON object.
    bool loadFile(const std::string& path);
    /// Whether `path` can be read and holds a JSON object; false with `error`
    /// set (one line naming the file) when not. Logs nothing.
    static bool checkFile(const std::string& path, std::string& error);
    /// The same for a text; `origin` names it in log lines.
    bool loadText(const std::string& text, const std::string& origin);

    std::string getString(const std::string& key) const;
    bool getBool(const std::string& key) const;
    /// `fallback` when the key is missing.
    double getNumber(const std::string& key, double fallback) const;
    bool has(const std::string& key) const { return m_values.count(key) != 0 || m_numbers.count(key) != 0; }

private:
    std::map<std::string, std::string> m_values;
    std::map<std::string, double> m_numbers;
};
