#include "game/content/tables/TableValidator.h"

#include "engine/core/StringUtils.h"

#include "game/content/SharedNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace content
{
namespace
{

std::vector<uint32_t> codePoints(const std::string& utf8)
{
    std::vector<uint32_t> points;
    for (size_t i = 0; i < utf8.size();)
    {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : 4;
        uint32_t point = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

} // namespace

TableValidator::TableValidator(std::string tablesDir, std::string treeDir, std::string downloadsDir)
    : m_tables(std::move(tablesDir), std::move(treeDir), std::move(downloadsDir))
{
    ::TableValidator::ArtFacts art;
    art.aquariumNames = SharedNames::aquariumNames();
    art.storyBackgrounds = SharedNames::storyBackgrounds();
    art.storyMusic = SharedNames::storyMusic();
    art.creatureRarities = SharedNames::creatureRarities();
    art.itemIds = SharedNames::itemIds();
    m_tables.setArtFacts(art);
}

std::vector<TableProblem> TableValidator::validate()
{
    std::vector<TableProblem> problems = m_tables.validate();
    if (!m_tables.treeDir().empty())
        checkFonts(problems);
    return problems;
}

void TableValidator::checkFonts(std::vector<TableProblem>& problems) const
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        problems.push_back({"fonts", "", "", "FreeType does not start"});
        return;
    }
    for (const char* font : {"fonts/GameSans-Heavy.ttf", "fonts/GameSans-Medium.ttf"})
    {
        FT_Face face = nullptr;
        if (FT_New_Face(library, (m_tables.treeDir() + font).c_str(), 0, &face) != 0)
        {
            problems.push_back({"fonts", font, "", "missing or unreadable"});
            continue;
        }
        std::set<uint32_t> missing;
        for (const std::string& text : m_tables.shownTexts())
        {
            for (uint32_t point : codePoints(text))
            {
                if (point != '\n' && FT_Get_Char_Index(face, point) == 0 && missing.insert(point).second)
                    problems.push_back(
                        {"fonts", font, "",
                         engine::StringUtils::format("no glyph for U+%04X in \"%s\"", point, text.c_str())});
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

} // namespace content
