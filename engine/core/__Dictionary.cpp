/*
 * Keeps a reference-counted dictionary on a uthash table of DictElement nodes, and converts
 * between these object trees and the Value maps and vectors used for property-list files. Each
 * entry holds one retain on its object. Every path that drops an entry unlinks and deletes the
 * node before releasing the object, so code run by a release sees a consistent table. The first
 * accepted setObject fixes the key kind; lookups and removals of the other kind do nothing, and
 * stores of it are refused. Conversions and clone recurse through containers and give an empty or
 * null result when their NestingGuard reports exceeded.
 */
#include "engine/core/__Dictionary.h"

#include "engine/core/DataVisitor.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/NestingGuard.h"
#include "engine/core/__Array.h"
#include "engine/core/__Bool.h"
#include "engine/core/__Double.h"
#include "engine/core/__Float.h"
#include "engine/core/__Integer.h"
#include "engine/core/__String.h"

#include <new>
#include <vector>

namespace engine
{

DictElement::DictElement(const std::string& key, Ref* object) : m_strKey(key), m_object(object) {}

DictElement::DictElement(intptr_t key, Ref* object) : m_intKey(key), m_object(object) {}

DictElement::~DictElement() = default;

__Dictionary* __Dictionary::create()
{
    auto* dictionary = new (std::nothrow) __Dictionary();
    if (dictionary)
        dictionary->autorelease();
    return dictionary;
}

__Dictionary* __Dictionary::createWithContentsOfFile(const char* path)
{
    FileUtils* files = FileUtils::getInstance();
    // A missing FileUtils instance or a null path gives an empty map, and so an empty dictionary
    // rather than null.
    ValueMap map = (files && path) ? files->getValueMapFromFile(path) : ValueMap();
    __Dictionary* dictionary = valueMapToDictionary(map);
    // valueMapToDictionary hands back a count of 1 that no one owns; autoreleasing makes this
    // factory match create.
    dictionary->autorelease();
    return dictionary;
}

bool __Dictionary::writeToFile(const char* path) const
{
    FileUtils* files = FileUtils::getInstance();
    if (!files || !path)
        return false;
    return files->writeToFile(dictionaryToValueMap(this), path);
}

__Dictionary::~__Dictionary()
{
    removeAllObjects();
}

template <typename Key> void __Dictionary::storeObject(Ref* object, const Key& key)
{
    DictElement* existing = findElement(key);
    if (!existing)
    {
        object->retain();
        addElement(new DictElement(key, object));
        return;
    }
    // Returning here keeps the key's position; the replace path below would move it to the end.
    if (existing->m_object == object)
        return;
    // Keep the old object alive until the new one is in: they may own each other.
    Ref* old = existing->m_object;
    old->retain();
    // Removing and re-adding moves the key to the end of the iteration order: with keys a, b, c,
    // storing a new object under a gives b, c, a.
    removeElement(existing);
    object->retain();
    addElement(new DictElement(key, object));
    // Balances the retain above, so an old object held only here is destroyed after the new entry
    // is complete.
    old->release();
}

void __Dictionary::setObject(Ref* object, const std::string& key)
{
    if (!object)
    {
        logWarning("Dictionary: can't store a null object under the key '%s'.", key.c_str());
        return;
    }
    if (m_keyKind == KeyKind::Int)
    {
        logWarning("Dictionary: can't store the text key '%s' in a dictionary of integer keys.", key.c_str());
        return;
    }
    // Nothing resets the kind, not even removeAllObjects, so an emptied dictionary still refuses
    // keys of the other kind.
    m_keyKind = KeyKind::String;
    storeObject(object, key);
}

void __Dictionary::setObject(Ref* object, intptr_t key)
{
    if (!object)
    {
        logWarning("Dictionary: can't store a null object under the key %ld.", static_cast<long>(key));
        return;
    }
    if (m_keyKind == KeyKind::String)
    {
        logWarning("Dictionary: can't store the integer key %ld in a dictionary of text keys.", static_cast<long>(key));
        return;
    }
    m_keyKind = KeyKind::Int;
    storeObject(object, key);
}

Ref* __Dictionary::objectForKey(const std::string& key) const
{
    if (m_keyKind != KeyKind::String)
        return nullptr;
    DictElement* element = findElement(key);
    return element ? element->m_object : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const
{
    if (m_keyKind != KeyKind::Int)
        return nullptr;
    DictElement* element = findElement(key);
    return element ? element->m_object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key)
{
    if (m_keyKind != KeyKind::String)
        return;
    if (DictElement* element = findElement(key))
        removeElement(element);
}

void __Dictionary::removeObjectForKey(intptr_t key)
{
    if (m_keyKind != KeyKind::Int)
        return;
    if (DictElement* element = findElement(key))
        removeElement(element);
}

void __Dictionary::removeAllObjects()
{
    // Everything leaves the table before the first release: a released
    // object's destructor may remove another entry, or add one.
    std::vector<Ref*> objects;
    objects.reserve(count());
    DictElement* element = nullptr;
    DictElement* next = nullptr;
    // HASH_ITER keeps the following node in `next`, so deleting the current one does not break the
    // walk.
    HASH_ITER(hh, m_elements, element, next)
    {
        objects.push_back(element->m_object);
        HASH_DEL(m_elements, element);
        delete element;
    }
    // Releases run only after the table is empty; entries that a destructor adds during them stay
    // in the dictionary.
    for (Ref* object : objects)
        object->release();
}

unsigned int __Dictionary::count() const
{
    return HASH_COUNT(m_elements);
}

__Array* __Dictionary::allKeys() const
{
    unsigned int n = count();
    // Null rather than an empty array, so callers must check the result.
    if (n == 0)
        return nullptr;
    __Array* keys = __Array::createWithCapacity(n);
    for (DictElement* element = m_elements; element; element = static_cast<DictElement*>(element->hh.next))
    {
        Ref* key = nullptr;
        if (m_keyKind == KeyKind::String)
            key = new __String(element->m_strKey);
        else if (m_keyKind == KeyKind::Int)
            key = new __Integer(static_cast<int>(element->m_intKey));
        if (!key)
            continue;
        keys->addObject(key);
        key->release();
    }
    return keys;
}

void __Dictionary::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Dictionary* __Dictionary::clone() const
{
    detail::NestingGuard nesting("Dictionary: clone");
    if (nesting.exceeded())
        return nullptr;
    __Dictionary* copy = create();
    if (!copy)
        return nullptr;
    for (DictElement* element = m_elements; element; element = static_cast<DictElement*>(element->hh.next))
    {
        auto* clonable = dynamic_cast<Clonable*>(element->m_object);
        // Objects that are not Clonable, and clones that are not Refs, are left out, so the copy
        // can have fewer entries.
        if (!clonable)
            continue;
        auto* cloned = dynamic_cast<Ref*>(clonable->clone());
        if (!cloned)
            continue;
        if (m_keyKind == KeyKind::String)
            copy->setObject(cloned, element->m_strKey);
        else
            copy->setObject(cloned, element->m_intKey);
    }
    return nesting.exceeded() ? nullptr : copy;
}

void __Dictionary::addElement(DictElement* element)
{
    // HASH_ADD_KEYPTR keeps a pointer to m_strKey's characters, so that string must not change
    // while the element is linked. The branch follows m_keyKind, which is why setObject settles
    // the kind before storing.
    if (m_keyKind == KeyKind::String)
        HASH_ADD_KEYPTR(hh, m_elements, element->m_strKey.data(), element->m_strKey.size(), element);
    else
        HASH_ADD(hh, m_elements, m_intKey, sizeof(element->m_intKey), element);
}

void __Dictionary::removeElement(DictElement* element)
{
    // Unlinked and deleted before the release, so code the release runs never reaches this
    // element.
    HASH_DEL(m_elements, element);
    Ref* object = element->m_object;
    delete element;
    object->release();
}

DictElement* __Dictionary::findElement(const std::string& key) const
{
    DictElement* found = nullptr;
    HASH_FIND(hh, m_elements, key.data(), key.size(), found);
    return found;
}

DictElement* __Dictionary::findElement(intptr_t key) const
{
    DictElement* found = nullptr;
    HASH_FIND(hh, m_elements, &key, sizeof key, found);
    return found;
}

namespace
{

// A new object (count 1) for one Value: containers recursively, scalars as text.
Ref* valueToObject(const Value& value)
{
    // Only vectors and maps keep their structure; numbers and bools become __String text, so a
    // file read and written back stores them as strings.
    switch (value.getType())
    {
    case Value::Type::VECTOR:
        return valueVectorToArray(value.asValueVector());
    case Value::Type::MAP:
        return valueMapToDictionary(value.asValueMap());
    default:
        return new __String(value.asString());
    }
}

Value objectToValue(const Ref* object)
{
    if (const auto* s = dynamic_cast<const __String*>(object))
        return Value(s->getString());
    if (const auto* d = dynamic_cast<const __Dictionary*>(object))
        return Value(dictionaryToValueMap(d));
    if (const auto* a = dynamic_cast<const __Array*>(object))
        return Value(arrayToValueVector(a));
    if (const auto* number = dynamic_cast<const __Double*>(object))
        return Value(number->getValue());
    if (const auto* number = dynamic_cast<const __Float*>(object))
        return Value(number->getValue());
    if (const auto* number = dynamic_cast<const __Integer*>(object))
        return Value(number->getValue());
    if (const auto* b = dynamic_cast<const __Bool*>(object))
        return Value(b->getValue());
    return Value();
}

} // namespace

__Dictionary* valueMapToDictionary(const ValueMap& map)
{
    auto* dictionary = new __Dictionary();
    for (const auto& entry : map)
    {
        Ref* object = valueToObject(entry.second);
        dictionary->setObject(object, entry.first);
        // setObject retained the object, so this release leaves the dictionary as its only owner.
        object->release();
    }
    return dictionary;
}

__Array* valueVectorToArray(const ValueVector& vector)
{
    auto* array = new __Array();
    array->init();
    for (const Value& value : vector)
    {
        Ref* object = valueToObject(value);
        array->addObject(object);
        object->release();
    }
    return array;
}

ValueMap dictionaryToValueMap(const __Dictionary* dictionary)
{
    ValueMap map;
    detail::NestingGuard nesting("Dictionary: value conversion");
    if (!dictionary || nesting.exceeded())
        return map;
    for (DictElement* element = dictionary->getFirstElement(); element;
         element = static_cast<DictElement*>(element->hh.next))
    {
        // Integer-keyed elements keep an empty m_strKey, so they are skipped; so is a text entry
        // under the empty string.
        if (element->getStrKey().empty())
            continue;
        map[element->getStrKey()] = objectToValue(element->getObject());
    }
    // A guard tripped anywhere below empties the whole result instead of returning part of it.
    return nesting.exceeded() ? ValueMap() : map;
}

ValueVector arrayToValueVector(const __Array* array)
{
    ValueVector vector;
    detail::NestingGuard nesting("Array: value conversion");
    if (!array || nesting.exceeded())
        return vector;
    for (ssize_t i = 0; i < array->count(); ++i)
    {
        Ref* object = array->getObjectAtIndex(i);
        if (!object)
            break;
        vector.push_back(objectToValue(object));
    }
    return nesting.exceeded() ? ValueVector() : vector;
}

} // namespace engine
