/*
 * Turns literal row data into engine values. Numbers become decimal texts or stay integers, and
 * keyword lists become arrays of string dictionaries. root wraps a row array under one key, and
 * characterCount feeds the voice timing in Tables.cpp.
 */
#include "game/content/tables/TableValues.h"

#include "engine/core/StringUtils.h"

namespace content
{
namespace tables
{

engine::Value text(int number)
{
    return engine::Value(std::to_string(number));
}

engine::Value text(double number)
{
    // Rounds to one decimal, so 0.88 becomes "0.9" and 3.0 becomes "3.0".
    return engine::Value(engine::StringUtils::format("%.1f", number));
}

engine::Value text(const char* words)
{
    return engine::Value(words);
}

engine::Value textList(std::initializer_list<int> numbers)
{
    engine::ValueVector list;
    for (int number : numbers)
        list.push_back(text(number));
    return engine::Value(std::move(list));
}

engine::Value intList(std::initializer_list<int> numbers)
{
    engine::ValueVector list;
    for (int number : numbers)
        list.push_back(engine::Value(number));
    return engine::Value(std::move(list));
}

engine::Value keywords(const std::vector<Keyword>& words)
{
    engine::ValueVector list;
    for (const Keyword& word : words)
    {
        // The colour channels are stored as text too, so pink's 248 becomes "248".
        list.push_back(engine::Value(engine::ValueMap{{"strong_word", text(word.word)},
                                                      {"color_r", text(word.r)},
                                                      {"color_g", text(word.g)},
                                                      {"color_b", text(word.b)}}));
    }
    return engine::Value(std::move(list));
}

engine::ValueMap root(const char* rootKey, engine::ValueVector rows)
{
    return engine::ValueMap{{rootKey, engine::Value(std::move(rows))}};
}

size_t characterCount(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char byte : utf8)
    {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so ASCII letters
        // count one each and "小圆鱼", nine bytes, counts 3.
        if ((byte & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace tables

} // namespace content
