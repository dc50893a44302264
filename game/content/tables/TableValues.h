#pragma once

#include "engine/core/Value.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace content
{

/// One coloured word of a line: the typewriter label draws `word` in (r, g, b).
struct Keyword
{
    const char* word;
    int r, g, b;
};

/// Small builders shared by the table sources. Tables that the game holds as a dictionary read every scalar as
/// text, so their sources store texts (`text`); tables held as a value map keep numbers as numbers.
namespace tables
{

/// The decimal text of `number`.
engine::Value text(int number);
/// `number` with one decimal, e.g. "0.5".
engine::Value text(double number);
engine::Value text(const char* words);

/// An array of the decimal texts of `numbers`.
engine::Value textList(std::initializer_list<int> numbers);
/// An array of integers.
engine::Value intList(std::initializer_list<int> numbers);

/// A keyword in the pink the lines mark words with.
constexpr Keyword pink(const char* word)
{
    return {word, 248, 82, 145};
}

/// The "keyword" array: one dictionary per word with "strong_word" and "color_r/g/b" as texts.
engine::Value keywords(const std::vector<Keyword>& words);

/// A table file's root: `rootKey` holding `rows`.
engine::ValueMap root(const char* rootKey, engine::ValueVector rows);

/// Characters of a UTF-8 text (code points).
size_t characterCount(const std::string& utf8);

} // namespace tables

} // namespace content
