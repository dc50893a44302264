#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Value;

/// Values in insertion order.
using ValueVector = std::vector<Value>;
/// String keys to values; iteration follows the hash table, not insertion.
using ValueMap = std::unordered_map<std::string, Value>;
/// Integer keys to values.
using ValueMapIntKey = std::unordered_map<int, Value>;

/// The engine's tagged variant: empty, a scalar, a string, or a container of Values.
/// The in-memory form of every property list and save file.
///
/// A plain value type: copies are deep, moves hand the owned container over and
/// leave the source `NONE`. Conversions never fail; every type has an answer.
/// Number texts are always written and read with a decimal point, whatever the
/// process locale.
class Value
{
public:
    /// The numbers are fixed: converters and saved data depend on them.
    enum class Type : int32_t
    {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    /// A shared empty Value, for lookups that find nothing.
    static const Value Null;

    Value();
    explicit Value(unsigned char v);
    Value(int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    /// Null gives an empty string.
    Value(const char* v);
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const ValueMapIntKey& v);
    Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);
    Value& operator=(const ValueMapIntKey& v);
    Value& operator=(ValueMapIntKey&& v);

    /// Same type and equal content (containers compared element by element).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    /// asInt clamped to 0..255.
    unsigned char asByte() const;
    /// Floats and doubles truncate toward zero, clamped to the int range (NaN gives 0);
    /// strings read their leading integer, clamped to the int range.
    int asInt() const;
    /// Doubles beyond the float range give the largest float of their sign.
    float asFloat() const;
    double asDouble() const;
    /// A string is false only for exactly "0" or "false".
    bool asBool() const;
    /// Floats in fixed notation with 7 digits after the point, doubles with 16.
    std::string asString() const;

    /// The held container. The const forms give an empty container for a Value of
    /// another type; the non-const forms first turn such a Value into an empty
    /// container of the asked type (`reset`), so writes always land in the Value.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    bool isNull() const { return m_type == Type::NONE; }
    Type getType() const { return m_type; }

    /// A newline followed by an indented dump of the value (containers one
    /// entry per line).
    std::string getDescription() const;

    /// Frees any owned content and becomes `NONE`.
    void clear();
    /// Becomes an empty value of `type`; does nothing when the type is already `type`.
    void reset(Type type);

private:
    /// Deep copy into a Value that owns nothing yet.
    void copyFrom(const Value& other);

    union Field
    {
        unsigned char byteVal;
        bool boolVal;
        int intVal;
        float floatVal;
        double doubleVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    Field m_field;
    Type m_type;
};

} // namespace engine
