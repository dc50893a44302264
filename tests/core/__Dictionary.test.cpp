/*
 * Tests __Dictionary, a reference-counting map keyed by either strings or integers, and the
 * helpers that convert it to and from ValueMap and ValueVector. The tests cover key order, retain
 * and release on insert, replace and removal, and cloning. They also cover leaf conversion, plist
 * files, and containers that hold themselves. Objects from create() are cleaned up by draining the
 * current pool in TearDown; objects made with new are counted by hand: new gives 1, storing adds
 * 1, and the test's own release leaves the container as sole owner.
 */
#include "engine/core/__Dictionary.h"

#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/core/__Array.h"
#include "engine/core/__Bool.h"
#include "engine/core/__Double.h"
#include "engine/core/__Float.h"
#include "engine/core/__Integer.h"
#include "engine/core/__String.h"

#include "support/LogCapture.h"
#include "support/RefProbe.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using test::RefProbe;

namespace
{

class DictionaryTest : public ::testing::Test
{
protected:
    // Clearing the current pool after each test frees what create() produced, so no test sees
    // another's objects.
    void TearDown() override { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Collects the key strings in allKeys() order. allKeys() returns null on an empty dictionary,
// which yields an empty list. The cast assumes string keys.
std::vector<std::string> keyTexts(const engine::__Dictionary* dictionary)
{
    std::vector<std::string> result;
    engine::__Array* keys = dictionary->allKeys();
    if (!keys)
        return result;
    for (ssize_t i = 0; i < keys->count(); ++i)
        result.push_back(static_cast<engine::__String*>(keys->getObjectAtIndex(i))->getCString());
    return result;
}

} // namespace

TEST_F(DictionaryTest, KeysFollowInsertionAndReplacementMovesAKeyToTheEnd)
{
    std::vector<std::string> died;
    engine::__Dictionary* d = engine::__Dictionary::create();
    auto* a = new RefProbe(&died, "a");
    auto* b = new RefProbe(&died, "b");
    auto* c = new RefProbe(&died, "c");
    d->setObject(a, "a");
    d->setObject(b, "b");
    d->setObject(c, "c");
    EXPECT_EQ(keyTexts(d), (std::vector<std::string>{"a", "b", "c"}));
    // 1 from new plus 1 held by the dictionary.
    EXPECT_EQ(a->getReferenceCount(), 2u);

    d->setObject(a, "a"); // the same object: nothing changes
    EXPECT_EQ(keyTexts(d), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(a->getReferenceCount(), 2u);

    auto* a2 = new RefProbe(&died, "a2");
    // A different object under an existing key moves that key to the end of the order and releases
    // the old object.
    d->setObject(a2, "a");
    EXPECT_EQ(keyTexts(d), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(d->objectForKey("a"), a2);
    EXPECT_EQ(a->getReferenceCount(), 1u); // the dictionary let go of the old object

    for (RefProbe* p : {a, b, c, a2})
        p->release();
    // Only a dies here, because the dictionary still holds b, c and a2. removeAllObjects then
    // drops those three, bringing the total to 4.
    EXPECT_EQ(died, std::vector<std::string>{"a"});
    d->removeAllObjects();
    EXPECT_EQ(died.size(), 4u);
}

TEST_F(DictionaryTest, ReplacingWithAnObjectOwnedOnlyByTheOldOneIsSafe)
{
    engine::__Dictionary* d = engine::__Dictionary::create();
    // After the releases below, leaf lives only through inner, and inner lives only through d.
    auto* inner = new engine::__Dictionary();
    auto* leaf = new engine::__String("leaf");
    inner->setObject(leaf, "leaf");
    leaf->release();
    d->setObject(inner, "k");
    inner->release();
    // The new object lives only through the old one until it is stored.
    d->setObject(leaf, "k");
    // This holds only if the dictionary retains leaf before releasing inner. Releasing inner first
    // would free leaf along with it.
    ASSERT_EQ(d->objectForKey("k"), leaf);
    EXPECT_STREQ(static_cast<engine::__String*>(d->objectForKey("k"))->getCString(), "leaf");
}

TEST_F(DictionaryTest, LongKeysAreKeptWhole)
{
    // A shared 256-character tail makes the two keys differ only in their first characters. A
    // lookup of the tail alone must miss.
    const std::string tail(256, 't');
    const std::string first = "first_" + tail;
    const std::string second = "second_" + tail;
    engine::__Dictionary* d = engine::__Dictionary::create();
    d->setObject(engine::__Integer::create(1), first);
    d->setObject(engine::__Integer::create(2), second);

    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(static_cast<engine::__Integer*>(d->objectForKey(first))->getValue(), 1);
    EXPECT_EQ(static_cast<engine::__Integer*>(d->objectForKey(second))->getValue(), 2);
    EXPECT_EQ(d->objectForKey(tail), nullptr);
    EXPECT_EQ(keyTexts(d), (std::vector<std::string>{first, second}));
    EXPECT_EQ(engine::dictionaryToValueMap(d).count(second), 1u);
}

TEST_F(DictionaryTest, EmptyDictionaryHasNoKeysArray)
{
    engine::__Dictionary* d = engine::__Dictionary::create();
    // An empty dictionary has no key array and key kind None until its first insert. Removing the
    // last key returns allKeys() to null.
    EXPECT_EQ(d->allKeys(), nullptr);
    EXPECT_EQ(d->objectForKey("missing"), nullptr);
    EXPECT_EQ(d->getKeyKind(), engine::__Dictionary::KeyKind::None);
    d->setObject(engine::__Integer::create(1), "x");
    EXPECT_EQ(d->objectForKey("missing"), nullptr);
    d->removeObjectForKey("x");
    EXPECT_EQ(d->allKeys(), nullptr);
}

TEST_F(DictionaryTest, IntegerKeysAndMixedKindsRefused)
{
    test::LogCapture log;
    engine::__Dictionary* d = engine::__Dictionary::create();
    // The first key fixes the kind as Int. Negative integers are valid keys and keep their
    // insertion order in allKeys().
    d->setObject(engine::__String::create("ten"), static_cast<intptr_t>(10));
    d->setObject(engine::__String::create("neg"), static_cast<intptr_t>(-3));
    EXPECT_EQ(d->getKeyKind(), engine::__Dictionary::KeyKind::Int);
    EXPECT_STREQ(static_cast<engine::__String*>(d->objectForKey(static_cast<intptr_t>(10)))->getCString(), "ten");

    engine::__Array* keys = d->allKeys();
    ASSERT_EQ(keys->count(), 2);
    EXPECT_EQ(static_cast<engine::__Integer*>(keys->getObjectAtIndex(0))->getValue(), 10);
    EXPECT_EQ(static_cast<engine::__Integer*>(keys->getObjectAtIndex(1))->getValue(), -3);

    // A string key in an integer-keyed dictionary is refused with a warning, and the count stays
    // 2. Converting an integer-keyed dictionary to a ValueMap yields nothing.
    d->setObject(engine::__String::create("text key"), "k");
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(d->objectForKey("k"), nullptr);
    EXPECT_TRUE(engine::dictionaryToValueMap(d).empty());
    EXPECT_TRUE(log.contains("in a dictionary of integer keys", engine::LogLevel::Warning));
}

TEST_F(DictionaryTest, CloneCopiesClonableObjectsInOrder)
{
    engine::__Dictionary* d = engine::__Dictionary::create();
    // RefProbe cannot be cloned, so clone drops its entry and keeps the other two in their
    // original order.
    auto* probe = new RefProbe(nullptr, "not clonable");
    d->setObject(engine::__String::create("1"), "one");
    d->setObject(probe, "probe");
    d->setObject(engine::__Integer::create(2), "two");
    probe->release();

    engine::__Dictionary* copy = d->clone();
    EXPECT_EQ(keyTexts(copy), (std::vector<std::string>{"one", "two"}));
    // Clonable objects are copied, not shared between the two dictionaries.
    EXPECT_NE(copy->objectForKey("one"), d->objectForKey("one"));
    EXPECT_EQ(static_cast<engine::__Integer*>(copy->objectForKey("two"))->getValue(), 2);
}

TEST_F(DictionaryTest, ValueMapBecomesStringsDictionariesAndArrays)
{
    ValueMap map;
    map["int"] = 5;
    map["bool"] = true;
    map["double"] = Value(1.5);
    map["text"] = "hi";
    map["list"] = ValueVector{Value(3), Value(ValueMap{{"k", Value("v")}})};
    map["nested"] = ValueMap{{"inner", Value(false)}};

    // Each scalar becomes an __String: 5 gives "5", true gives "true", and 1.5 gives sixteen
    // decimal places. A vector becomes an __Array and a map becomes an __Dictionary. The caller
    // owns the result with count 1 and releases it at the end.
    engine::__Dictionary* d = engine::valueMapToDictionary(map);
    EXPECT_EQ(d->getReferenceCount(), 1u);
    auto text = [](engine::Ref* object) { return std::string(static_cast<engine::__String*>(object)->getCString()); };
    EXPECT_EQ(text(d->objectForKey("int")), "5");
    EXPECT_EQ(text(d->objectForKey("bool")), "true");
    EXPECT_EQ(text(d->objectForKey("double")), "1.5000000000000000");
    EXPECT_EQ(text(d->objectForKey("text")), "hi");

    // dynamic_cast checks that nested containers keep their container class rather than being
    // flattened to text.
    auto* list = dynamic_cast<engine::__Array*>(d->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(text(list->getObjectAtIndex(0)), "3");
    auto* listMap = dynamic_cast<engine::__Dictionary*>(list->getObjectAtIndex(1));
    ASSERT_NE(listMap, nullptr);
    EXPECT_EQ(text(listMap->objectForKey("k")), "v");
    EXPECT_EQ(list->getReferenceCount(), 1u); // the dictionary holds the only reference

    auto* nested = dynamic_cast<engine::__Dictionary*>(d->objectForKey("nested"));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(text(nested->objectForKey("inner")), "false");

    // Back again every leaf is a string.
    ValueMap back = engine::dictionaryToValueMap(d);
    EXPECT_EQ(back.at("int"), Value("5"));
    EXPECT_EQ(back.at("list").asValueVector().at(1).asValueMap().at("k"), Value("v"));
    EXPECT_EQ(back.at("nested").asValueMap().at("inner"), Value("false"));
    d->release();
}

TEST_F(DictionaryTest, ObjectsConvertToValuesByTheirClass)
{
    engine::__Dictionary* d = engine::__Dictionary::create();
    // Objects made with new start at 1 and the dictionary adds one. The loop below drops the
    // test's reference.
    d->setObject(new engine::__Double(2.5), "double");
    d->setObject(new engine::__Float(1.25f), "float");
    d->setObject(new engine::__Integer(-4), "int");
    d->setObject(new engine::__Bool(true), "bool");
    auto* probe = new RefProbe(nullptr, "other");
    d->setObject(probe, "other");
    for (const char* key : {"double", "float", "int", "bool", "other"})
        d->objectForKey(key)->release(); // the dictionary holds the only reference

    engine::__Array* array = engine::__Array::create();
    array->addObject(engine::__String::create("a"));
    array->addObject(new RefProbe(nullptr, "x"));
    array->getObjectAtIndex(1)->release();
    d->setObject(array, "array");

    // Each number class and __Bool maps to its own Value type. An object of any other class
    // becomes an empty Value: in a map it keeps its key, and in an array it becomes an empty
    // element rather than being skipped.
    ValueMap map = engine::dictionaryToValueMap(d);
    EXPECT_EQ(map.at("double"), Value(2.5));
    EXPECT_EQ(map.at("float"), Value(1.25f));
    EXPECT_EQ(map.at("int"), Value(-4));
    EXPECT_EQ(map.at("bool"), Value(true));
    EXPECT_EQ(map.at("other").getType(), Value::Type::NONE);
    EXPECT_EQ(map.at("array"), Value(ValueVector{Value("a"), Value()}));

    // Null input converts to an empty map or vector.
    EXPECT_TRUE(engine::dictionaryToValueMap(nullptr).empty());
    EXPECT_TRUE(engine::arrayToValueVector(nullptr).empty());
}

TEST_F(DictionaryTest, DestructionReleasesEveryObject)
{
    std::vector<std::string> died;
    // Made with new rather than create, so the test's release is the last reference and destroys
    // the dictionary at once.
    auto* d = new engine::__Dictionary();
    for (const char* name : {"x", "y"})
    {
        auto* p = new RefProbe(&died, name);
        d->setObject(p, name);
        p->release();
    }
    EXPECT_TRUE(died.empty());
    d->release();
    // Destruction releases the contents in insertion order.
    EXPECT_EQ(died, (std::vector<std::string>{"x", "y"}));
}

namespace
{

// Removes another entry of the dictionary when it dies.
class SiblingRemover : public engine::Ref
{
public:
    SiblingRemover(engine::__Dictionary* dictionary, std::string sibling)
        : m_dictionary(dictionary), m_sibling(std::move(sibling))
    {
    }
    // The destructor edits the very dictionary that is releasing it, so releases must survive
    // entries vanishing mid-sweep.
    ~SiblingRemover() override { m_dictionary->removeObjectForKey(m_sibling); }

private:
    engine::__Dictionary* m_dictionary;
    std::string m_sibling;
};

} // namespace

TEST_F(DictionaryTest, RemoveAllSurvivesAReleaseThatRemovesTheNextEntry)
{
    std::vector<std::string> died;
    auto* d = new engine::__Dictionary();
    auto* remover = new SiblingRemover(d, "b");
    // The remover is owned only by d under "a", and b only by d under "b".
    d->setObject(remover, "a");
    remover->release();
    auto* b = new RefProbe(&died, "b");
    d->setObject(b, "b");
    b->release();

    // Releasing "a" destroys the remover, which removes "b" during the same sweep. b must die
    // exactly once, and the count must end at zero.
    d->removeAllObjects();
    EXPECT_EQ(d->count(), 0u);
    // The remover is not a probe, so only b is recorded.
    EXPECT_EQ(died, (std::vector<std::string>{"b"}));
    d->release();
}

TEST_F(DictionaryTest, ContainersHoldingThemselvesCloneAndConvertWithoutEndlessRecursion)
{
    test::LogCapture log;
    engine::__Array* array = engine::__Array::create();
    array->addObject(engine::__String::create("x"));
    // The array holds itself twice and the dictionary holds itself, so cloning or converting by
    // plain recursion would never reach a leaf.
    array->addObject(array);
    array->addObject(array);
    engine::__Dictionary* d = engine::__Dictionary::create();
    d->setObject(d, "self");

    // Each of the four calls stops at the nesting limit, returns null or empty, and adds to the
    // four warnings counted below.
    EXPECT_EQ(array->clone(), nullptr);
    EXPECT_EQ(d->clone(), nullptr);
    EXPECT_TRUE(engine::arrayToValueVector(array).empty());
    EXPECT_TRUE(engine::dictionaryToValueMap(d).empty());
    EXPECT_EQ(log.count("nesting deeper than"), 4u);

    // Breaks the cycles so the objects can go.
    array->removeObjectAtIndex(2);
    array->removeObjectAtIndex(1);
    d->removeObjectForKey("self");
}

TEST_F(DictionaryTest, FileRoundTripKeepsNestingAsTexts)
{
    test::LogCapture log;
    test::TempDir dir;
    const std::string path = dir.file("record.plist");
    engine::__Dictionary* d = engine::__Dictionary::create();
    d->setObject(engine::__String::create("7"), "count");
    engine::__Dictionary* inner = engine::__Dictionary::create();
    inner->setObject(engine::__Integer::create(3), "n");
    d->setObject(inner, "inner");
    // The file is a plist. Read back, the nested dictionary stays a dictionary but the integer
    // leaf returns as the text "3".
    ASSERT_TRUE(d->writeToFile(path.c_str()));

    engine::__Dictionary* read = engine::__Dictionary::createWithContentsOfFile(path.c_str());
    EXPECT_EQ(static_cast<engine::__String*>(read->objectForKey("count"))->getString(), "7");
    auto* readInner = dynamic_cast<engine::__Dictionary*>(read->objectForKey("inner"));
    ASSERT_NE(readInner, nullptr);
    EXPECT_EQ(static_cast<engine::__String*>(readInner->objectForKey("n"))->getString(), "3");

    // A missing file yields an empty dictionary rather than null.
    EXPECT_EQ(engine::__Dictionary::createWithContentsOfFile(dir.file("missing.plist").c_str())->count(), 0u);
    // A path into a folder that does not exist makes writeToFile return false and log a FileUtils
    // warning.
    EXPECT_FALSE(d->writeToFile(dir.file("no/such/folder/x.plist").c_str()));
    engine::FileUtils::destroyInstance();
    EXPECT_TRUE(log.contains("FileUtils: failed to write", engine::LogLevel::Warning));
}
