#include "tools/content-server/ContentRecord.h"

#include "engine/json/Json.h"

#include <cctype>

namespace tools
{

namespace
{

/// The end of the string whose opening quote is at `start` (the index past its closing quote), or npos.
size_t stringEnd(const std::string& text, size_t start)
{
    for (size_t i = start + 1; i < text.size(); ++i)
    {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string::npos;
}

size_t skipSpace(const std::string& text, size_t i)
{
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

std::string absoluteUrl(const std::string& value, const std::string& base)
{
    if (value.empty() || value.find("://") != std::string::npos || value.find('\\') != std::string::npos)
        return value;
    return base + (value[0] == '/' ? "" : "/") + value;
}

} // namespace

bool ContentRecord::wrap(const std::string& recordText, const std::string& base, std::string* out, std::string* error)
{
    engine::Json* root = engine::Json_parse(recordText.c_str());
    const bool isObject = root && root->type == engine::Json_Object;
    if (root)
        engine::Json_dispose(root);
    if (!isObject)
    {
        *error = "the record is not a JSON object";
        return false;
    }

    // Copied as it stands; only the values of "url" members change. The text parsed above, so every string
    // found here is a whole one.
    std::string record;
    record.reserve(recordText.size() + 256);
    bool urlKey = false; // the last member name was "url" and its value comes next
    int depth = 0;
    size_t i = 0;
    while (i < recordText.size())
    {
        if (recordText[i] != '"')
        {
            const char c = recordText[i++];
            if (c != ':' && !std::isspace(static_cast<unsigned char>(c)))
                urlKey = false; // "url" holds no string here
            record += c;
            depth += (c == '{' || c == '[') ? 1 : (c == '}' || c == ']') ? -1 : 0;
            if (depth == 0 && (c == '}' || c == ']'))
                break;
            continue;
        }
        const size_t end = stringEnd(recordText, i);
        const std::string raw = recordText.substr(i, end - i);
        const size_t after = skipSpace(recordText, end);
        const bool isName = after < recordText.size() && recordText[after] == ':';
        if (isName)
            record += raw;
        else if (urlKey)
            record += "\"" + absoluteUrl(raw.substr(1, raw.size() - 2), base) + "\"";
        else
            record += raw;
        urlKey = isName && raw == "\"url\"";
        i = end;
    }
    // The reader stops at the end of the value; the reply must not carry what follows it.
    if (skipSpace(recordText, i) != recordText.size())
    {
        *error = "the record has text after its object";
        return false;
    }
    *out = "{\"results\":[" + record + "]}";
    return true;
}

} // namespace tools
