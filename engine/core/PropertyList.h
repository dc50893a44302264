#pragma once

#include "engine/core/Value.h"

#include <cstddef>
#include <string>

namespace engine
{

/// Converts between property-list bytes and Values. Reads the XML and binary ("bplist00") encodings and writes
/// XML. Type mapping on read: string -> STRING, true/false -> BOOLEAN, real -> DOUBLE, integer -> INTEGER,
/// dict -> MAP, array -> VECTOR; dates, data blocks and integers outside the signed 32-bit range are dropped
/// (a dropped array element shortens the array). On write: FLOAT and DOUBLE -> real, BOOLEAN, INTEGER, STRING,
/// VECTOR, MAP; NONE, BYTE and INT_KEY_MAP are dropped. Numbers are read and written without regard to the
/// process locale.
class PropertyList
{
public:
    /// Nesting of dicts and arrays deeper than this is refused on read and on write.
    static constexpr int kMaxDepth = 64;

    /// Parses a whole property list into `root` (a MAP, a VECTOR or a scalar). False, with `root` left
    /// empty, when the bytes are not a well-formed property list.
    static bool parse(const char* bytes, size_t size, Value& root);

    /// Encodes a MAP or VECTOR as an XML property list. False when a string or key is not valid UTF-8 or
    /// holds a character XML cannot carry (U+0000), or when nesting exceeds kMaxDepth.
    static bool toXml(const Value& root, std::string& out);

    /// Whether `text` can be written as a string or key: valid UTF-8 without U+0000.
    static bool isEncodableText(const std::string& text);
};

} // namespace engine
