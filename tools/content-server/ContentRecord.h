#pragma once

#include <string>

namespace tools
{

/// The content record as the backend's class query returns it.
class ContentRecord
{
public:
    /// `{"results":[record]}` from the text of one JSON object, kept byte for byte except that every "url"
    /// string that names no scheme is made absolute on `base` ("https://127.0.0.1:PORT"): "files/a.plist" and
    /// "/files/a.plist" both become base + "/files/a.plist". False, with the reason in `error`, when the text is
    /// not a JSON object.
    static bool wrap(const std::string& recordText, const std::string& base, std::string* out, std::string* error);
};

} // namespace tools
