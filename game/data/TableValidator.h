#pragma once

#include "engine/core/Value.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class TrevanidLastInfoDM;

/// One broken rule: where (table, row, key) and what.
struct TableProblem
{
    std::string table;
    std::string row;
    std::string key;
    std::string message;
};

/// A file, frame, sound or font a table row names.
struct NamedResource
{
    enum class Kind
    {
        Image, // a picture in sd/ and hd/
        Frame, // a sprite frame of a sheet in sd/ and hd/
        Sound, // "<name>" at the root
        Font,  // a bitmap font in sd/ and hd/
    };
    Kind kind;
    std::string name;
    std::string table;
    std::string row;
    std::string key;
};

/// Checks the game's tables as the game reads them: each table is loaded through its data manager (a typed map
/// or a dictionary of texts) from a folder, and every rule the screens rely on is applied: types and ranges,
/// rows the lookups need, references between tables, the rarity draw of every aquarium, level and egg, printf
/// formats, story parts, tutorial lines. Given the resources root, it also finds every file, frame and sound
/// the rows name, and checks that the game's faces there ("fonts/GameSans-Heavy.ttf" and
/// "fonts/GameSans-Medium.ttf", subsets) have a glyph for every character of the shown texts: labels draw
/// nothing for a missing one. The build checks the shipped tables with it; the content sync checks a
/// downloaded version.
///
/// While it runs it points the engine's FileUtils at the folders (restored afterwards), installs its own
/// item table and aquarium number in GameSettings (restored) and scripts GSUtil's random draws (left on the
/// system source).
class TableValidator
{
public:
    /// What the content generator draws, which the tables must agree with; an empty list is not checked.
    struct ArtFacts
    {
        std::vector<std::string> aquariumNames;    ///< tank 0-3, drawn on the title plates
        std::vector<std::string> storyBackgrounds; ///< image stems the story rows may name
        std::vector<std::string> storyMusic;       ///< music stems the story rows may name
        std::vector<int> creatureRarities;         ///< rarity of creature id 0-39, drawn on its rim
        std::vector<int> itemIds;                  ///< "shop_id" of every item, row order
    };

    /// `tablesDir`: the folder holding the tables; empty for the search paths as they are. `treeDir`: the
    /// resources root (with sd/ and hd/) to look named resources up in; empty to skip those checks.
    /// `downloadsDir`: a folder of downloaded copies "<bundle id>.<Table>.plist", which the managers then
    /// prefer; empty for the bundled tables only.
    explicit TableValidator(std::string tablesDir, std::string treeDir = "", std::string downloadsDir = "");

    void setArtFacts(const ArtFacts& art) { m_art = art; }
    /// The frames of the sheets named `fileName` (such as "ItemIcon_ItemSheet.plist") in sd/ and hd/ are read
    /// from `plistPath` instead: a downloaded sheet that replaces the shipped one.
    void replaceSheet(const std::string& fileName, const std::string& plistPath) { m_sheets[fileName] = plistPath; }

    /// Every problem found, in table order, font problems last; empty when the tables are sound. A table of more
    /// rows than the game holds (1000) is refused before any rule reads it, with that problem alone.
    std::vector<TableProblem> validate();

    /// The resources the rows name (known after `validate`), each once.
    const std::vector<NamedResource>& namedResources() const { return m_named; }
    /// Rows read by the last `validate`.
    size_t rowCount() const { return m_rowCount; }
    /// The texts labels show, read by the last `validate`: every "word", "name", "description" and
    /// "strong_word", and the localized strings.
    const std::set<std::string>& shownTexts() const { return m_shownTexts; }

    /// The resources root, absolute and ending in '/'; empty when resources are not checked.
    const std::string& treeDir() const { return m_treeDir; }

    /// "Table row key: message".
    static std::string describe(const TableProblem& problem);

    /// The first frame of the sprite sheet `sheet` (formats 0 to 3, rotated frames turned) that does not lie
    /// wholly inside its `width` x `height` pixel image, as "frame <name> ..."; empty when every frame does.
    /// A sheet without frames or of another format is refused as well.
    static std::string sheetProblem(const engine::ValueMap& sheet, float width, float height);

    /// The rarities the lottery of `lastInfo` can give in `aquarium` at `level` after egg `item`, found by
    /// running the game's draw over every roll. GameSettings' item table must be the one to check.
    static std::set<int> reachableRarities(const TrevanidLastInfoDM& lastInfo, int aquarium, int level, int item);

private:
    std::string m_tablesDir;
    std::string m_treeDir;
    std::string m_downloadsDir;
    ArtFacts m_art;
    std::map<std::string, std::string> m_sheets;
    std::vector<NamedResource> m_named;
    std::set<std::string> m_shownTexts;
    size_t m_rowCount = 0;
};
