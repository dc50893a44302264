#pragma once

#include "engine/core/Clonable.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <uthash.h>

#include <cstdint>
#include <string>

namespace engine
{

class DataVisitor;
class __Array;
class __Dictionary;

/// One entry of a __Dictionary: a key (text or integer), the retained object, and the
/// link into the dictionary's hash table. Owned by its dictionary.
class DictElement
{
public:
    const std::string& getStrKey() const { return m_strKey; }
    intptr_t getIntKey() const { return m_intKey; }
    Ref* getObject() const { return m_object; }

private:
    friend class __Dictionary;

    DictElement(const std::string& key, Ref* object);
    DictElement(intptr_t key, Ref* object);
    ~DictElement();
    DictElement(const DictElement&) = delete;
    DictElement& operator=(const DictElement&) = delete;

    // The whole key: keys that differ anywhere are different keys.
    std::string m_strKey;
    intptr_t m_intKey = 0;
    Ref* m_object;

public:
    UT_hash_handle hh{}; // public for the hash-table macros only
};

/// A reference-counted dictionary of retained objects, keyed either by text or by
/// integer (the first insertion decides). Iterates in insertion order; storing a
/// different object under an existing key moves that key to the end.
class __Dictionary : public Ref, public Clonable
{
public:
    enum class KeyKind : int32_t
    {
        None = 0,
        String = 1,
        Int = 2,
    };

    /// A new autoreleased empty dictionary.
    static __Dictionary* create();
    /// A new autoreleased dictionary read from the property list at `path` (resolved through FileUtils), by the
    /// rules of `valueMapToDictionary`; empty when the file is missing, unreadable or not a dictionary.
    static __Dictionary* createWithContentsOfFile(const char* path);

    __Dictionary() = default;
    ~__Dictionary() override;

    /// Stores and retains `object` under `key`, releasing an object stored there before.
    /// A key of the other kind than the dictionary's, or a null object, is refused with
    /// a log line.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);

    /// The object under `key` (not retained), or null.
    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;

    /// Removes the entry, releasing its object. Absent keys are ignored.
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeAllObjects();

    /// Number of entries.
    unsigned int count() const;
    KeyKind getKeyKind() const { return m_keyKind; }

    /// The keys in insertion order as an autoreleased array of new __String objects
    /// (text keys) or __Integer objects (integer keys, cut to 32 bits); null when the
    /// dictionary is empty.
    __Array* allKeys() const;

    /// The first entry in insertion order (null when empty); walk on with `hh.next`.
    DictElement* getFirstElement() const { return m_elements; }

    /// Writes the text-keyed entries as a property list through FileUtils' atomic writer (the previous file
    /// stays when it fails). True on success.
    bool writeToFile(const char* path) const;

    virtual void acceptVisitor(DataVisitor& visitor);
    /// A new autoreleased dictionary with clones of the objects that can be cloned,
    /// under the same keys and in the same order.
    __Dictionary* clone() const override;

private:
    void addElement(DictElement* element);
    void removeElement(DictElement* element);
    DictElement* findElement(const std::string& key) const;
    DictElement* findElement(intptr_t key) const;
    /// Puts `object` under `key` once the key kind is settled, replacing what was there.
    template <typename Key> void storeObject(Ref* object, const Key& key);

    DictElement* m_elements = nullptr;
    KeyKind m_keyKind = KeyKind::None;
};

/// A new dictionary (count 1, not autoreleased) from a map: maps become dictionaries,
/// vectors arrays, every other value a __String of its `asString` text.
__Dictionary* valueMapToDictionary(const ValueMap& map);
/// A new array (count 1, not autoreleased) from a vector, by the same rules.
__Array* valueVectorToArray(const ValueVector& vector);
/// The text-keyed entries as Values by the objects' classes (__String, __Dictionary,
/// __Array, __Double, __Float, __Integer, __Bool; others give `NONE`). Integer-keyed
/// entries are skipped.
ValueMap dictionaryToValueMap(const __Dictionary* dictionary);
/// The elements up to the first null slot as Values, by the same rules.
ValueVector arrayToValueVector(const __Array* array);

} // namespace engine
