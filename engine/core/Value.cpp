/*
 * Implements the engine's tagged variant. Scalars sit directly in the union, while strings and
 * containers live on the heap behind the union's pointers and are owned by the Value. Every change
 * of type goes through reset, which frees old content with clear and allocates an empty container
 * of the new type, so setters and non-const accessors only fill in content afterwards. Copies run
 * through copyFrom and are deep; moves take the pointer and leave the source NONE. getDescription
 * walks nested containers recursively into indented text.
 */
#include "engine/core/Value.h"

#include "engine/core/Utils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace engine
{

// Default-constructed, so it is NONE with a zeroed union.
const Value Value::Null;

namespace
{

// Truncation toward zero that stays defined for values outside the int range.
int truncateToInt(double v)
{
    // NaN gives 0 and values at or past the int limits clamp: 3e10 gives 2147483647, while -2.7
    // truncates to -2.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The leading integer of a text, like atoi, but clamped to the int range instead of overflowing.
int leadingInt(const char* text)
{
    // strtoll skips leading space and stops at the first non-digit: "  12abc" gives 12, "abc"
    // gives 0, "3.9" gives 3, and "99999999999" is clamped below to 2147483647.
    const long long v = std::strtoll(text, nullptr, 10); // saturates at the long long range
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Narrowing that clamps finite doubles to the float range (a plain cast of one beyond it is undefined).
float narrowToFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // Infinities and NaN skip the clamp and go through the cast as they are; 1e40 becomes the
    // largest float and -1e40 its negative.
    if (std::isfinite(v) && std::fabs(v) > kMax)
        return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

template <typename T> std::string fixedText(T v, int digits)
{
    // Examples: a float 0.5 at 7 digits reads "0.5000000", and a double 0.1 at 16 digits reads
    // "0.1000000000000000".
    std::ostringstream out;
    out.imbue(std::locale::classic()); // saved files need a decimal point
    out << std::fixed << std::setprecision(digits) << v;
    return out.str();
}

// Declared ahead because writeMap and writeDescription call each other for nested containers.
void writeDescription(std::ostringstream& out, const Value& v, int depth);

void writeTabs(std::ostringstream& out, int count)
{
    for (int i = 0; i < count; ++i)
        out << '\t';
}

template <typename Map> void writeMap(std::ostringstream& out, const Map& map, int depth)
{
    // A nested container starts on the line below its "key: " or "index: " prefix; the top level,
    // at depth 0, needs no break.
    if (depth >= 1)
        out << '\n';
    writeTabs(out, depth);
    out << "{\n";
    // Entries come out in the map's iteration order, neither sorted nor in insertion order.
    for (const auto& entry : map)
    {
        writeTabs(out, depth + 1);
        out << entry.first << ": ";
        writeDescription(out, entry.second, depth + 1);
    }
    writeTabs(out, depth);
    out << "}\n";
}

void writeDescription(std::ostringstream& out, const Value& v, int depth)
{
    switch (v.getType())
    {
    // Scalars and strings print their asString text on one line, so a NONE prints an empty line.
    case Value::Type::NONE:
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
    case Value::Type::BOOLEAN:
    case Value::Type::STRING:
        out << v.asString() << '\n';
        break;
    case Value::Type::VECTOR:
    {
        if (depth >= 1)
            out << '\n';
        writeTabs(out, depth);
        out << "[\n";
        int i = 0;
        for (const Value& element : v.asValueVector())
        {
            writeTabs(out, depth + 1);
            out << i++ << ": ";
            writeDescription(out, element, depth + 1);
        }
        writeTabs(out, depth);
        out << "]\n";
        break;
    }
    case Value::Type::MAP:
        writeMap(out, v.asValueMap(), depth);
        break;
    case Value::Type::INT_KEY_MAP:
        writeMap(out, v.asIntKeyMap(), depth);
        break;
    }
}

} // namespace

// Zeroes the whole union so owning pointers start null and every bit that copyFrom or a move
// copies is defined; each other constructor delegates here first.
Value::Value() : m_type(Type::NONE)
{
    std::memset(&m_field, 0, sizeof m_field);
}

Value::Value(unsigned char v) : Value()
{
    m_type = Type::BYTE;
    m_field.byteVal = v;
}

Value::Value(int v) : Value()
{
    m_type = Type::INTEGER;
    m_field.intVal = v;
}

Value::Value(float v) : Value()
{
    m_type = Type::FLOAT;
    m_field.floatVal = v;
}

Value::Value(double v) : Value()
{
    m_type = Type::DOUBLE;
    m_field.doubleVal = v;
}

Value::Value(bool v) : Value()
{
    m_type = Type::BOOLEAN;
    m_field.boolVal = v;
}

Value::Value(const char* v) : Value()
{
    m_type = Type::STRING;
    m_field.strVal = new std::string(v ? v : "");
}

Value::Value(const std::string& v) : Value()
{
    m_type = Type::STRING;
    m_field.strVal = new std::string(v);
}

Value::Value(const ValueVector& v) : Value()
{
    m_type = Type::VECTOR;
    m_field.vectorVal = new ValueVector(v);
}

Value::Value(ValueVector&& v) : Value()
{
    m_type = Type::VECTOR;
    m_field.vectorVal = new ValueVector(std::move(v));
}

Value::Value(const ValueMap& v) : Value()
{
    m_type = Type::MAP;
    m_field.mapVal = new ValueMap(v);
}

Value::Value(ValueMap&& v) : Value()
{
    m_type = Type::MAP;
    m_field.mapVal = new ValueMap(std::move(v));
}

Value::Value(const ValueMapIntKey& v) : Value()
{
    m_type = Type::INT_KEY_MAP;
    m_field.intKeyMapVal = new ValueMapIntKey(v);
}

Value::Value(ValueMapIntKey&& v) : Value()
{
    m_type = Type::INT_KEY_MAP;
    m_field.intKeyMapVal = new ValueMapIntKey(std::move(v));
}

// copyFrom needs a Value that owns nothing, which the delegated default constructor provides.
Value::Value(const Value& other) : Value()
{
    copyFrom(other);
}

// Starting as NONE gives the move assignment's clear nothing to free.
Value::Value(Value&& other) noexcept : Value()
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

void Value::copyFrom(const Value& other)
{
    // The union copy takes scalars as they are; for the four owning types the copied pointer is
    // then replaced by a new deep copy, so the two Values never share content.
    m_field = other.m_field;
    m_type = other.m_type;
    switch (other.m_type)
    {
    case Type::STRING:
        m_field.strVal = new std::string(*other.m_field.strVal);
        break;
    case Type::VECTOR:
        m_field.vectorVal = new ValueVector(*other.m_field.vectorVal);
        break;
    case Type::MAP:
        m_field.mapVal = new ValueMap(*other.m_field.mapVal);
        break;
    case Type::INT_KEY_MAP:
        m_field.intKeyMapVal = new ValueMapIntKey(*other.m_field.intKeyMapVal);
        break;
    default:
        break;
    }
}

Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    // Copy before touching our own content: `other` may live inside it.
    Value copy;
    copy.copyFrom(other);
    // A container of the same type is kept and refilled.
    reset(copy.m_type);
    // Each owning case moves the copy's content into the kept or newly made container; the copy
    // still owns its emptied container and frees it when it leaves scope.
    switch (copy.m_type)
    {
    case Type::STRING:
        *m_field.strVal = std::move(*copy.m_field.strVal);
        break;
    case Type::VECTOR:
        *m_field.vectorVal = std::move(*copy.m_field.vectorVal);
        break;
    case Type::MAP:
        // Gives the kept map, or the new one that reset set to 1.0, the source's maximum load
        // factor.
        m_field.mapVal->max_load_factor(copy.m_field.mapVal->max_load_factor());
        *m_field.mapVal = std::move(*copy.m_field.mapVal);
        break;
    case Type::INT_KEY_MAP:
        m_field.intKeyMapVal->max_load_factor(copy.m_field.intKeyMapVal->max_load_factor());
        *m_field.intKeyMapVal = std::move(*copy.m_field.intKeyMapVal);
        break;
    default:
        // Scalar and NONE types need only the union bits.
        m_field = copy.m_field;
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    // Detach the source first: it may live inside the content cleared below.
    Field field = other.m_field;
    Type type = other.m_type;
    // With the source zeroed and NONE, its destructor or a later clear frees nothing this Value
    // now owns.
    std::memset(&other.m_field, 0, sizeof other.m_field);
    other.m_type = Type::NONE;
    clear();
    m_field = field;
    m_type = type;
    return *this;
}

Value& Value::operator=(unsigned char v)
{
    // reset keeps a matching type, so on an INTEGER Value only the number changes, while a STRING
    // is freed first; the other scalar setters work the same way.
    reset(Type::BYTE);
    m_field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v)
{
    reset(Type::INTEGER);
    m_field.intVal = v;
    return *this;
}

Value& Value::operator=(float v)
{
    reset(Type::FLOAT);
    m_field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v)
{
    reset(Type::DOUBLE);
    m_field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v)
{
    reset(Type::BOOLEAN);
    m_field.boolVal = v;
    return *this;
}

Value& Value::operator=(const char* v)
{
    // Copy first: `v` may point into this Value's own string.
    std::string text = v ? v : "";
    reset(Type::STRING);
    *m_field.strVal = std::move(text);
    return *this;
}

Value& Value::operator=(const std::string& v)
{
    // Assigning a Value's own string to it changes nothing.
    if (m_type == Type::STRING && m_field.strVal == &v)
        return *this;
    // Copied before reset because v may live in a container that this Value owns and reset frees.
    std::string text = v;
    reset(Type::STRING);
    *m_field.strVal = std::move(text);
    return *this;
}

Value& Value::operator=(const ValueVector& v)
{
    ValueVector copy = v; // `v` may live inside this Value
    return *this = std::move(copy);
}

Value& Value::operator=(ValueVector&& v)
{
    // Assigning a Value's own vector to it changes nothing; the source is moved out before reset
    // for the same reason as the string form.
    if (m_type == Type::VECTOR && m_field.vectorVal == &v)
        return *this;
    ValueVector taken = std::move(v);
    reset(Type::VECTOR);
    *m_field.vectorVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMap& v)
{
    ValueMap copy = v; // the copy keeps the source's maximum load factor
    return *this = std::move(copy);
}

Value& Value::operator=(ValueMap&& v)
{
    if (m_type == Type::MAP && m_field.mapVal == &v)
        return *this;
    ValueMap taken = std::move(v);
    reset(Type::MAP);
    *m_field.mapVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMapIntKey& v)
{
    // Copies, then reuses the move overload, like the vector and map forms.
    ValueMapIntKey copy = v;
    return *this = std::move(copy);
}

Value& Value::operator=(ValueMapIntKey&& v)
{
    if (m_type == Type::INT_KEY_MAP && m_field.intKeyMapVal == &v)
        return *this;
    ValueMapIntKey taken = std::move(v);
    reset(Type::INT_KEY_MAP);
    *m_field.intKeyMapVal = std::move(taken);
    return *this;
}

bool Value::operator==(const Value& other) const
{
    // Identity is checked first, so a Value holding NaN equals itself but not a copy of itself, as
    // NaN != NaN.
    if (this == &other)
        return true;
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    // Two NONE Values are always equal.
    case Type::NONE:
        return true;
    case Type::BYTE:
        return m_field.byteVal == other.m_field.byteVal;
    case Type::INTEGER:
        return m_field.intVal == other.m_field.intVal;
    case Type::FLOAT:
        return m_field.floatVal == other.m_field.floatVal;
    case Type::DOUBLE:
        return m_field.doubleVal == other.m_field.doubleVal;
    case Type::BOOLEAN:
        return m_field.boolVal == other.m_field.boolVal;
    case Type::STRING:
        return *m_field.strVal == *other.m_field.strVal;
    case Type::VECTOR:
        // Vectors compare with this operator element by element in order; unordered maps compare
        // by key and value regardless of iteration order.
        return *m_field.vectorVal == *other.m_field.vectorVal;
    case Type::MAP:
        return *m_field.mapVal == *other.m_field.mapVal;
    case Type::INT_KEY_MAP:
        return *m_field.intKeyMapVal == *other.m_field.intKeyMapVal;
    }
    // Reached only for a tag outside the enum.
    return false;
}

unsigned char Value::asByte() const
{
    switch (m_type)
    {
    case Type::BYTE:
        return m_field.byteVal;
    case Type::INTEGER:
    case Type::FLOAT:
    case Type::DOUBLE:
    case Type::BOOLEAN:
    case Type::STRING:
    {
        // Examples: 300 gives 255, -5 gives 0, "42abc" gives 42 and 3.9 gives 3.
        const int v = asInt();
        return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    default:
        return 0;
    }
}

int Value::asInt() const
{
    switch (m_type)
    {
    case Type::BYTE:
        return m_field.byteVal;
    case Type::INTEGER:
        return m_field.intVal;
    case Type::FLOAT:
        return truncateToInt(m_field.floatVal);
    case Type::DOUBLE:
        return truncateToInt(m_field.doubleVal);
    case Type::BOOLEAN:
        return m_field.boolVal ? 1 : 0;
    case Type::STRING:
        // Reads an integer prefix, not a float: "1e3" gives 1.
        return leadingInt(m_field.strVal->c_str());
    default:
        return 0;
    }
}

float Value::asFloat() const
{
    switch (m_type)
    {
    case Type::BYTE:
        return m_field.byteVal;
    case Type::INTEGER:
        return static_cast<float>(m_field.intVal);
    case Type::FLOAT:
        return m_field.floatVal;
    case Type::DOUBLE:
        return narrowToFloat(m_field.doubleVal);
    case Type::BOOLEAN:
        return m_field.boolVal ? 1.0f : 0.0f;
    case Type::STRING:
        // Parsed by utils::atof, so "0.123456789" reads as 0.1234567 before narrowing; asDouble
        // reads strings the same way.
        return narrowToFloat(utils::atof(m_field.strVal->c_str()));
    default:
        return 0.0f;
    }
}

double Value::asDouble() const
{
    switch (m_type)
    {
    case Type::BYTE:
        return m_field.byteVal;
    case Type::INTEGER:
        return m_field.intVal;
    case Type::FLOAT:
        return m_field.floatVal;
    case Type::DOUBLE:
        return m_field.doubleVal;
    case Type::BOOLEAN:
        return m_field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return utils::atof(m_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (m_type)
    {
    case Type::BYTE:
        return m_field.byteVal != 0;
    case Type::INTEGER:
        return m_field.intVal != 0;
    case Type::FLOAT:
        return m_field.floatVal != 0.0f;
    case Type::DOUBLE:
        return m_field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return m_field.boolVal;
    case Type::STRING:
        // Only those exact texts: "False", "no" and "" all give true.
        return *m_field.strVal != "0" && *m_field.strVal != "false";
    default:
        return false;
    }
}

std::string Value::asString() const
{
    switch (m_type)
    {
    case Type::BYTE:
        // A BYTE becomes the single character with that code, not its digits: 65 gives "A".
        return std::string(1, static_cast<char>(m_field.byteVal));
    case Type::INTEGER:
        return std::to_string(m_field.intVal);
    case Type::FLOAT:
        return fixedText(m_field.floatVal, 7);
    case Type::DOUBLE:
        return fixedText(m_field.doubleVal, 16);
    case Type::BOOLEAN:
        return m_field.boolVal ? "true" : "false";
    case Type::STRING:
        return *m_field.strVal;
    default:
        return std::string();
    }
}

namespace
{
// Static empties give the const accessors a reference that outlives the call when the Value holds
// another type.
const ValueVector s_emptyVector;
const ValueMap s_emptyMap;
const ValueMapIntKey s_emptyIntKeyMap;
} // namespace

ValueVector& Value::asValueVector()
{
    // reset keeps an existing vector, so repeated calls return the same container; any other
    // content, such as an int 5, is discarded first.
    reset(Type::VECTOR);
    return *m_field.vectorVal;
}

const ValueVector& Value::asValueVector() const
{
    return m_type == Type::VECTOR ? *m_field.vectorVal : s_emptyVector;
}

ValueMap& Value::asValueMap()
{
    reset(Type::MAP);
    return *m_field.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    return m_type == Type::MAP ? *m_field.mapVal : s_emptyMap;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    reset(Type::INT_KEY_MAP);
    return *m_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return m_type == Type::INT_KEY_MAP ? *m_field.intKeyMapVal : s_emptyIntKeyMap;
}

std::string Value::getDescription() const
{
    // Example: a map {"a": [1]} gives "\n{\n\ta: \n\t[\n\t\t0: 1\n\t]\n}\n".
    std::ostringstream out;
    out << '\n';
    writeDescription(out, *this, 0);
    return out.str();
}

void Value::clear()
{
    // Only the four owning types have anything to delete.
    switch (m_type)
    {
    case Type::STRING:
        delete m_field.strVal;
        break;
    case Type::VECTOR:
        delete m_field.vectorVal;
        break;
    case Type::MAP:
        delete m_field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete m_field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Zeroing leaves no pointer behind in the union, so a second clear or a later reset frees
    // nothing twice.
    std::memset(&m_field, 0, sizeof m_field);
    m_type = Type::NONE;
}

void Value::reset(Type type)
{
    // The early return keeps existing content: reset(Type::MAP) on a map leaves its entries in
    // place.
    if (m_type == type)
        return;
    clear();
    // New maps get a maximum load factor of 1.0; types without heap content need only the tag.
    switch (type)
    {
    case Type::STRING:
        m_field.strVal = new std::string();
        break;
    case Type::VECTOR:
        m_field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        m_field.mapVal = new ValueMap();
        m_field.mapVal->max_load_factor(1.0f);
        break;
    case Type::INT_KEY_MAP:
        m_field.intKeyMapVal = new ValueMapIntKey();
        m_field.intKeyMapVal->max_load_factor(1.0f);
        break;
    default:
        break;
    }
    m_type = type;
}

} // namespace engine
