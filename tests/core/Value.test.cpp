/*
 * Checks the engine's tagged Value type. A table pins every conversion for each type, and further
 * tests cover saturation outside numeric ranges, text descriptions of nested containers, and deep
 * copy versus move. They also cover reuse of container storage on assignment, assigning a value's
 * own element into it, reset and clear, locale-independent number text, and container access on
 * values of another type.
 */
#include "engine/core/Value.h"

#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

using engine::Value;
using engine::ValueMap;
using engine::ValueMapIntKey;
using engine::ValueVector;
using Type = engine::Value::Type;

namespace
{

// One row per value: its expected type and the expected result of each conversion.
struct ConversionCase
{
    const char* name;
    Value value;
    Type type;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

} // namespace

TEST(Value, ConversionTable)
{
    // asInt truncates toward zero (2.9f gives 2, -2.9 gives -2). Floats print with 7 decimals and
    // doubles with 16, so 2.9f shows its float error as 2.9000001. A byte's string is the single
    // character, so byte 0 gives a one-character NUL string. For strings, only "false" and "0"
    // convert to false, while "FALSE", "no", "0.0" and the empty string give true. A null char
    // pointer becomes an empty string. Containers give zero, false and an empty string.
    const ConversionCase cases[] = {
        {"none", Value(), Type::NONE, 0, 0.0f, 0.0, false, ""},
        {"byte", Value(static_cast<unsigned char>(65)), Type::BYTE, 65, 65.0f, 65.0, true, "A"},
        {"byte 255", Value(static_cast<unsigned char>(255)), Type::BYTE, 255, 255.0f, 255.0, true, "\xFF"},
        {"byte 0", Value(static_cast<unsigned char>(0)), Type::BYTE, 0, 0.0f, 0.0, false, std::string(1, '\0')},
        {"int", Value(42), Type::INTEGER, 42, 42.0f, 42.0, true, "42"},
        {"negative int", Value(-7), Type::INTEGER, -7, -7.0f, -7.0, true, "-7"},
        {"int 0", Value(0), Type::INTEGER, 0, 0.0f, 0.0, false, "0"},
        {"float", Value(1.5f), Type::FLOAT, 1, 1.5f, 1.5, true, "1.5000000"},
        {"float 2.9", Value(2.9f), Type::FLOAT, 2, 2.9f, static_cast<double>(2.9f), true, "2.9000001"},
        {"float 0", Value(0.0f), Type::FLOAT, 0, 0.0f, 0.0, false, "0.0000000"},
        {"double", Value(-2.9), Type::DOUBLE, -2, -2.9f, -2.9, true, "-2.8999999999999999"},
        {"double 0.25", Value(0.25), Type::DOUBLE, 0, 0.25f, 0.25, true, "0.2500000000000000"},
        {"double 0", Value(0.0), Type::DOUBLE, 0, 0.0f, 0.0, false, "0.0000000000000000"},
        {"true", Value(true), Type::BOOLEAN, 1, 1.0f, 1.0, true, "true"},
        {"false", Value(false), Type::BOOLEAN, 0, 0.0f, 0.0, false, "false"},
        {"string number", Value("3.25"), Type::STRING, 3, 3.25f, 3.25, true, "3.25"},
        {"string 12.9", Value(std::string("12.9")), Type::STRING, 12, 12.9f, 12.9, true, "12.9"},
        {"string blank 42 x", Value(" 42x"), Type::STRING, 42, 42.0f, 42.0, true, " 42x"},
        {"string long decimals", Value("3.141592653589"), Type::STRING, 3, 3.1415926f, 3.1415926, true,
         "3.141592653589"},
        {"string text", Value("abc"), Type::STRING, 0, 0.0f, 0.0, true, "abc"},
        {"string false", Value("false"), Type::STRING, 0, 0.0f, 0.0, false, "false"},
        {"string 0", Value("0"), Type::STRING, 0, 0.0f, 0.0, false, "0"},
        {"string FALSE", Value("FALSE"), Type::STRING, 0, 0.0f, 0.0, true, "FALSE"},
        {"string no", Value("no"), Type::STRING, 0, 0.0f, 0.0, true, "no"},
        {"string 0.0", Value("0.0"), Type::STRING, 0, 0.0f, 0.0, true, "0.0"},
        {"string empty", Value(""), Type::STRING, 0, 0.0f, 0.0, true, ""},
        {"string null", Value(static_cast<const char*>(nullptr)), Type::STRING, 0, 0.0f, 0.0, true, ""},
        {"vector", Value(ValueVector{Value(1), Value("2")}), Type::VECTOR, 0, 0.0f, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), Type::MAP, 0, 0.0f, 0.0, false, ""},
        {"int key map", Value(ValueMapIntKey{{3, Value(true)}}), Type::INT_KEY_MAP, 0, 0.0f, 0.0, false, ""},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, TypeNumbersAreFixed)
{
    // Only four enumerators are pinned here.
    EXPECT_EQ(static_cast<int>(Type::NONE), 0);
    EXPECT_EQ(static_cast<int>(Type::BYTE), 1);
    EXPECT_EQ(static_cast<int>(Type::STRING), 6);
    EXPECT_EQ(static_cast<int>(Type::INT_KEY_MAP), 9);
}

// Out-of-range numbers would make the truncation undefined.
TEST(Value, AsIntClampsNumbersOutsideTheIntRange)
{
    EXPECT_EQ(Value(1e30f).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    // NaN has no integer value and converts to 0.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

// Numbers read from a save may be anything: every conversion saturates instead of wrapping.
TEST(Value, ConversionsSaturateOutsideTheirRange)
{
    // Strings beyond the int range saturate, including a 30-digit one. Doubles beyond float range
    // give ±FLT_MAX, but infinity stays infinite. asByte clamps 300 to 255 and -5 to 0.
    EXPECT_EQ(Value("99999999999").asInt(), INT_MAX);
    EXPECT_EQ(Value("-99999999999").asInt(), INT_MIN);
    EXPECT_EQ(Value("123456789012345678901234567890").asInt(), INT_MAX);
    EXPECT_EQ(Value(" -42x").asInt(), -42);
    EXPECT_EQ(Value(1e300).asFloat(), FLT_MAX);
    EXPECT_EQ(Value(-1e300).asFloat(), -FLT_MAX);
    EXPECT_EQ(Value("1e300").asFloat(), FLT_MAX);
    EXPECT_TRUE(std::isinf(Value(HUGE_VAL).asFloat()));
    EXPECT_EQ(Value(300).asByte(), 255);
    EXPECT_EQ(Value(-5).asByte(), 0);
    EXPECT_EQ(Value("99999999999").asByte(), 255);
}

TEST(Value, DescriptionTable)
{
    struct Case
    {
        const char* name;
        Value value;
        std::string expected;
    };
    ValueMapIntKey intKeys;
    intKeys[5] = Value("x");
    // Every description begins and ends with a newline. Container entries are tab-indented one
    // level per nesting, vectors prefix each entry with its index, and a nested container starts
    // on the line after "key: ".
    const Case cases[] = {
        {"int", Value(7), "\n7\n"},
        {"none", Value(), "\n\n"},
        {"float", Value(1.5f), "\n1.5000000\n"},
        {"empty vector", Value(ValueVector{}), "\n[\n]\n"},
        {"vector", Value(ValueVector{Value(1), Value("b")}), "\n[\n\t0: 1\n\t1: b\n]\n"},
        {"map", Value(ValueMap{{"a", Value(1)}}), "\n{\n\ta: 1\n}\n"},
        {"nested vector", Value(ValueMap{{"a", Value(ValueVector{Value(1)})}}), "\n{\n\ta: \n\t[\n\t\t0: 1\n\t]\n}\n"},
        {"nested map", Value(ValueVector{Value(ValueMap{{"k", Value(true)}})}),
         "\n[\n\t0: \n\t{\n\t\tk: true\n\t}\n]\n"},
        {"int key map", Value(intKeys), "\n{\n\t5: x\n}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.getDescription(), c.expected) << c.name;
}

TEST(Value, CopyIsDeepAndMoveEmptiesTheSource)
{
    Value source(ValueMap{{"a", Value(1)}});
    // The copy gets its own map, so edits through copy leave source with one entry still holding
    // 1.
    Value copy(source);
    copy.asValueMap()["a"] = 2;
    copy.asValueMap()["b"] = 3;
    EXPECT_EQ(source.asValueMap().size(), 1u);
    EXPECT_EQ(source.asValueMap().at("a").asInt(), 1);

    Value assigned;
    assigned = source;
    EXPECT_EQ(assigned, source);
    EXPECT_NE(&assigned.asValueMap(), &source.asValueMap());

    // Moving leaves the source as NONE, both for construction and for assignment over a string.
    Value moved(std::move(source));
    EXPECT_EQ(source.getType(), Type::NONE);
    EXPECT_EQ(moved.asValueMap().at("a").asInt(), 1);

    Value target("old");
    target = std::move(moved);
    EXPECT_EQ(target.getType(), Type::MAP);
    EXPECT_EQ(moved.getType(), Type::NONE);
}

TEST(Value, CopyAssignmentKeepsAContainerOfTheSameType)
{
    Value v(ValueMap{{"a", Value(1)}});
    ValueMap* held = &v.asValueMap();
    Value other(ValueMap{{"b", Value(2)}});
    other.asValueMap().max_load_factor(0.5f);
    // Assigning a map into a map keeps v's map object at the same address but copies other's
    // entries and its max_load_factor of 0.5.
    v = other;
    EXPECT_EQ(&v.asValueMap(), held);
    EXPECT_EQ(v.asValueMap().count("a"), 0u);
    EXPECT_EQ(v.asValueMap().at("b").asInt(), 2);
    EXPECT_FLOAT_EQ(v.asValueMap().max_load_factor(), 0.5f);
}

TEST(Value, AssigningAnElementOfItselfIsSafe)
{
    Value v(ValueVector{Value(ValueVector{Value(1), Value(2)})});
    // The right-hand side lives inside v's own storage, which the assignment replaces, yet the
    // result must still be the inner two-element vector.
    v = v.asValueVector()[0];
    ASSERT_EQ(v.getType(), Type::VECTOR);
    EXPECT_EQ(v.asValueVector().size(), 2u);

    Value m(ValueMap{{"inner", Value("text")}});
    // The same holds for a move from an element of m's own map.
    m = std::move(m.asValueMap()["inner"]);
    EXPECT_EQ(m.asString(), "text");

    const Value& itself = v;
    v = itself;
    EXPECT_EQ(v.asValueVector().size(), 2u);
}

// Resetting to the current type keeps the contents. Resetting to another type gives that type's
// empty or zero value, and a fresh map has the default max_load_factor of 1.
TEST(Value, ResetToTheSameTypeKeepsContents)
{
    Value v("keep");
    v.reset(Type::STRING);
    EXPECT_EQ(v.asString(), "keep");

    v.reset(Type::VECTOR);
    EXPECT_EQ(v.getType(), Type::VECTOR);
    EXPECT_TRUE(v.asValueVector().empty());

    v.reset(Type::INTEGER);
    EXPECT_EQ(v.asInt(), 0);

    v.reset(Type::MAP);
    EXPECT_FLOAT_EQ(v.asValueMap().max_load_factor(), 1.0f);

    v.clear();
    EXPECT_EQ(v.getType(), Type::NONE);
}

// Under AddressSanitizer a leak here would fail the run.
TEST(Value, ScalarAssignmentFreesContainers)
{
    Value v("text");
    // Each scalar assignment must release the string or vector held before.
    v = 5;
    EXPECT_EQ(v.getType(), Type::INTEGER);
    EXPECT_EQ(v.asInt(), 5);
    v = ValueVector{Value(1)};
    v = true;
    EXPECT_EQ(v.getType(), Type::BOOLEAN);
    v = 2.5;
    EXPECT_EQ(v.getType(), Type::DOUBLE);
    v = 2.5f;
    EXPECT_EQ(v.getType(), Type::FLOAT);
    v = static_cast<const char*>(nullptr);
    EXPECT_EQ(v.getType(), Type::STRING);
    EXPECT_EQ(v.asString(), "");
}

TEST(Value, ContainerAssignmentMovesOrCopies)
{
    ValueVector vec{Value(1), Value(2)};
    Value v;
    // An rvalue container is moved in and leaves the source empty, while an lvalue is copied and
    // the source keeps its entry.
    v = std::move(vec);
    EXPECT_TRUE(vec.empty());
    EXPECT_EQ(v.asValueVector().size(), 2u);

    ValueMap map{{"k", Value("v")}};
    v = map;
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(v.asValueMap().at("k").asString(), "v");
    v = std::move(map);
    EXPECT_TRUE(map.empty());
}

TEST(Value, NumbersRoundTripThroughTextInADecimalCommaLocale)
{
    test::DecimalCommaLocale locale;
    if (!locale.isActive())
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";

    // Number text always uses a point, and reading it back parses the same way whatever the
    // process locale.
    EXPECT_EQ(Value(1.5f).asString(), "1.5000000");
    EXPECT_EQ(Value(0.25).asString(), "0.2500000000000000");
    EXPECT_FLOAT_EQ(Value(Value(2.75f).asString()).asFloat(), 2.75f);
    EXPECT_DOUBLE_EQ(Value(Value(-1234.5).asString()).asDouble(), -1234.5);
}

TEST(Value, ContainerAccessOnAnotherTypeGivesAnEmptyContainer)
{
    const Value number(3);
    // On a const value of another type, each accessor returns an empty container and the type
    // stays INTEGER.
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());
    EXPECT_EQ(number.getType(), Type::INTEGER);

    Value none;
    // Non-const map access on a NONE value turns it into a map that can then be filled.
    none.asValueMap()["k"] = 1;
    ASSERT_EQ(none.getType(), Type::MAP);
    EXPECT_EQ(none.asValueMap().at("k").asInt(), 1);
}
