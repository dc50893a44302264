/*
 * Checks a generated resource tree and summarises it. run clears earlier problems and then runs,
 * in order, the manifest check (presence, PNG sizes, sheet frame lists, particle plists), a
 * per-folder duplicate-frame check, and a scan of the game's source string literals for names
 * nothing generates. It then checks the glyphs of table texts and non-ASCII literals against both
 * game fonts and tallies files and bytes by kind. Each check only appends text to the shared
 * problem list, and markdown renders the totals, frame counts, step times and that list.
 */
#include "game/content/ResourceReport.h"

#include "engine/core/PropertyList.h"

#include "game/content/FaceFile.h"
#include "game/content/FontSubset.h"
#include "game/content/ParticleEffects.h"
#include "game/content/ResourceManifest.h"
#include "game/content/SourceLiterals.h"
#include "game/content/tables/Tables.h"
#include "game/data/GameFonts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace content
{

namespace
{

// Endings that mark a source literal as a file name.
const char* const kResourceEndings[] = {".png", ".plist", ".caf", ".fnt", ".ttf"};
const char* const kGameFonts[] = {GameFonts::kHeavy, GameFonts::kMedium};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string, which the callers treat as not a PNG or not a
    // plist.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

/// Width and height from a PNG's header; false when it is not one.
bool pngSize(const std::string& path, int& width, int& height)
{
    // Only the first 24 bytes are needed: the signature and the IHDR chunk, whose big-endian width
    // and height sit at offsets 16 and 20.
    const std::string head = readFile(path).substr(0, 24);
    // Fewer than 24 bytes, which includes an unreadable file, means the file is not a PNG; the
    // letters "PNG" are expected at offset 1 of the signature.
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0)
        return false;
    const auto word = [&head](size_t at)
    {
        return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
               (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
    };
    width = int(word(16));
    height = int(word(20));
    return true;
}

bool readPlist(const std::string& path, engine::ValueMap& out)
{
    const std::string bytes = readFile(path);
    engine::Value root;
    // An empty file, a parse failure or a root that is not a dictionary each return false and
    // leave out untouched.
    if (bytes.empty() || !engine::PropertyList::parse(bytes.data(), bytes.size(), root) ||
        root.getType() != engine::Value::Type::MAP)
        return false;
    out = root.asValueMap();
    return true;
}

/// Whether `name` is one the printf-style `format` ("cb_1%02d", "%s.plist") can produce: a number conversion
/// stands for one or more digits (or hex digits, or a sign), any other for one or more characters.
bool formatMatches(const std::string& format, size_t f, const std::string& name, size_t n)
{
    // Recursive backtracking over both strings, where f indexes the format and n the name; a match
    // needs both to end together.
    if (f == format.size())
        return n == name.size();
    // Literal characters, and a lone % at the very end, must match one for one.
    if (format[f] != '%' || f + 1 == format.size())
        return n < name.size() && name[n] == format[f] && formatMatches(format, f + 1, name, n + 1);
    size_t j = f + 1;
    // Skips width digits and minus flags such as "02" or "-5" to reach the conversion letter.
    while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '-'))
        ++j;
    const char conversion = j < format.size() ? format[j] : 0;
    // %% matches a single % in the name.
    if (conversion == '%')
        return n < name.size() && name[n] == '%' && formatMatches(format, j + 1, name, n + 1);
    const bool number = conversion == 'd' || conversion == 'i' || conversion == 'u' || conversion == 'x';
    // Tries every length of at least one character for the conversion, shortest first: "cb_1%02d"
    // matches "cb_105" by taking "05" for %02d.
    for (size_t end = n + 1; end <= name.size(); ++end)
    {
        const char c = name[end - 1];
        // A number conversion stops growing at the first character that is neither a hex digit nor
        // a minus sign; other conversions may take any characters.
        if (number && !std::isxdigit(static_cast<unsigned char>(c)) && c != '-')
            break;
        if (formatMatches(format, j + 1, name, end))
            return true;
    }
    return false;
}

/// Digits and printf number conversions only ("01", "%d", "1%02d").
bool isNumberPart(const std::string& text)
{
    // Accepts runs of digits and %d conversions with optional width digits: "1%02d" passes, while
    // "%s", "%x" and the empty string fail.
    size_t i = 0;
    while (i < text.size())
    {
        if (std::isdigit(static_cast<unsigned char>(text[i])))
        {
            ++i;
            continue;
        }
        if (text[i] != '%')
            return false;
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == text.size() || text[i] != 'd')
            return false;
        ++i;
    }
    return !text.empty();
}

/// Whether the literal looks like the name of a resource.
bool looksLikeResource(const std::string& text, const std::set<std::string>& prefixes)
{
    // Rejects empty text, text starting with a dot or a slash, and anything containing whitespace.
    if (text.empty() || text[0] == '.' || text[0] == '/' ||
        std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        return false;
    for (const char* ending : kResourceEndings)
    {
        if (endsWith(text, ending))
            return true;
    }
    // Otherwise a frame prefix followed only by digits or %d conversions counts: with the prefix
    // "cb_", both "cb_100" and "cb_1%02d" qualify, but "cb_" alone does not.
    for (const std::string& prefix : prefixes)
    {
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
            isNumberPart(text.substr(prefix.size())))
            return true;
    }
    return false;
}

std::string kindOf(const std::string& path, const std::set<std::string>& particles,
                   const std::set<std::string>& sheetFiles)
{
    // Tests run in this order, so a .caf anywhere counts as a sound, and a root .plist counts as a
    // particle plist only if its name is in the particle list.
    if (path.rfind("contact/", 0) == 0)
        return "contact sheets";
    if (path.rfind("fonts/", 0) == 0)
        return endsWith(path, ".ttf") ? "fonts" : "font licence";
    if (endsWith(path, ".caf"))
        return "sounds";
    if (path.rfind("sd/", 0) == 0 || path.rfind("hd/", 0) == 0)
    {
        const std::string name = path.substr(3);
        // FontNum pictures count as bitmap fonts even though they end in .png.
        if (endsWith(name, ".fnt") || (name.rfind("FontNum", 0) == 0 && endsWith(name, ".png")))
            return "bitmap fonts";
        if (sheetFiles.count(name))
            return "sprite sheets";
        return endsWith(name, ".png") ? "images" : "other";
    }
    if (endsWith(path, ".plist"))
        return particles.count(path) ? "particle plists" : "tables";
    return "other";
}

} // namespace

ResourceReport::ResourceReport(const ResourceTree& tree, std::string sourcesRoot)
    : m_tree(tree), m_sources(std::move(sourcesRoot))
{
}

bool ResourceReport::run()
{
    // Cleared so that each run starts with no problems.
    m_problems.clear();
    checkManifest();
    checkDuplicateFrames();
    checkSourceNames();
    checkGlyphs();
    countTree();
    return m_problems.empty();
}

void ResourceReport::checkManifest()
{
    for (const ResourceManifest::Entry& entry : ResourceManifest::entries())
    {
        // Manifest paths are relative to the tree; the tree resolves each one to a path on disk.
        const std::string path = m_tree.path(entry.path);
        std::error_code error;
        // The error_code overload keeps a filesystem error from throwing, and such a file then
        // counts as missing.
        if (!fs::is_regular_file(path, error))
        {
            m_problems.push_back("missing: " + entry.path);
            continue;
        }
        // Only image entries have a width, so only they are size-checked.
        if (entry.width > 0)
        {
            int width = 0;
            int height = 0;
            if (!pngSize(path, width, height))
                m_problems.push_back("not a PNG image: " + entry.path);
            else if (width != entry.width || height != entry.height)
                m_problems.push_back(entry.path + " is " + std::to_string(width) + " x " + std::to_string(height) +
                                     " pixels, not " + std::to_string(entry.width) + " x " +
                                     std::to_string(entry.height));
        }
        if (entry.kind == "sheet")
        {
            engine::ValueMap plist;
            // A sheet plist without a frames entry is reported, and its frame comparison is
            // skipped.
            if (!readPlist(path, plist) || !plist.count("frames"))
            {
                m_problems.push_back("unreadable sheet: " + entry.path);
                continue;
            }
            std::vector<std::string> names;
            // Gathers the frame keys plus each frame's alias strings and sorts them like the
            // manifest's list, so any missing, extra or renamed name shows up as one mismatch.
            for (const auto& [name, frame] : plist.at("frames").asValueMap())
            {
                names.push_back(name);
                if (frame.getType() == engine::Value::Type::MAP && frame.asValueMap().count("aliases"))
                {
                    for (const engine::Value& alias : frame.asValueMap().at("aliases").asValueVector())
                        names.push_back(alias.asString());
                }
            }
            std::sort(names.begin(), names.end());
            if (names != entry.frames)
                m_problems.push_back(entry.path + " does not hold the frames its sheet lists");
        }
        if (entry.kind == "particle")
        {
            engine::ValueMap plist;
            // A particle plist passes only when it parses and its maxParticles is positive.
            if (!readPlist(path, plist) || plist.at("maxParticles").asInt() <= 0)
                m_problems.push_back("unreadable particle plist: " + entry.path);
        }
    }
}

void ResourceReport::checkDuplicateFrames()
{
    // Each folder gets its own owner map, so the same frame appearing in both sd/ and hd/ is not
    // reported.
    for (const char* folder : {"sd/", "hd/"})
    {
        std::map<std::string, std::string> owners;
        for (const std::string& file : m_tree.listFiles(folder))
        {
            engine::ValueMap plist;
            if (!endsWith(file, ".plist") || !readPlist(m_tree.path(file), plist) || !plist.count("frames"))
                continue;
            const auto claim = [&](const std::string& name)
            {
                // emplace keeps the first owner; a later frame or alias claiming the same name
                // adds a problem naming both files, and a name repeated within one file names that
                // file twice.
                const auto [it, added] = owners.emplace(name, file);
                if (!added)
                    m_problems.push_back("frame \"" + name + "\" is defined by " + it->second + " and " + file);
            };
            for (const auto& [name, frame] : plist.at("frames").asValueMap())
            {
                claim(name);
                if (frame.getType() == engine::Value::Type::MAP && frame.asValueMap().count("aliases"))
                {
                    for (const engine::Value& alias : frame.asValueMap().at("aliases").asValueVector())
                        claim(alias.asString());
                }
            }
        }
    }
}

void ResourceReport::checkSourceNames()
{
    // Known names are the manifest's names plus every file actually in the tree, with any sd/ or
    // hd/ prefix dropped.
    std::set<std::string> known = ResourceManifest::names();
    for (const std::string& file : m_tree.listFiles())
        known.insert(file.rfind("sd/", 0) == 0 || file.rfind("hd/", 0) == 0 ? file.substr(3) : file);
    const std::set<std::string> prefixes = ResourceManifest::framePrefixes();
    // The generator's own sources name its outputs and fixtures; the game's code is what must find them.
    for (const SourceLiterals::Literal& literal : SourceLiterals::scanTree(m_sources, {"game", "app"}))
    {
        // Literals under game/content/ are skipped, as are literals that do not look like a
        // resource name.
        if (literal.file.rfind("game/content/", 0) == 0 || !looksLikeResource(literal.text, prefixes))
            continue;
        if (known.count(literal.text))
            continue;
        bool matched = false;
        // Only literals containing % are tried as formats, against every known name: "%s.plist"
        // matches any known name ending in .plist.
        if (literal.text.find('%') != std::string::npos)
        {
            matched =
                std::any_of(known.begin(), known.end(),
                            [&literal](const std::string& name) { return formatMatches(literal.text, 0, name, 0); });
        }
        // The problem carries the file and line so that the literal can be found.
        if (!matched)
            m_problems.push_back(literal.file + ":" + std::to_string(literal.line) + ": \"" + literal.text +
                                 "\" names no generated resource");
    }
}

void ResourceReport::checkGlyphs()
{
    struct Text
    {
        std::string where;
        std::string text;
    };
    std::vector<Text> texts;
    // Every table text is checked whatever its characters; a source literal is checked only when
    // it holds a byte of 0x80 or above, that is, any non-ASCII UTF-8.
    for (const std::string& text : allTexts())
        texts.push_back({"table text", text});
    for (const SourceLiterals::Literal& literal : SourceLiterals::scanTree(m_sources, {"game", "app"}))
    {
        if (std::any_of(literal.text.begin(), literal.text.end(), [](char c) { return (unsigned char)c >= 0x80; }))
            texts.push_back({literal.file + ":" + std::to_string(literal.line), literal.text});
    }
    for (const char* font : kGameFonts)
    {
        // Opens face index 0 of each game font file in the tree.
        FaceFile face(m_tree.path(font), 0);
        if (!face.isOpen())
        {
            m_problems.push_back(std::string("cannot open ") + font);
            continue;
        }
        std::set<char32_t> reported;
        for (const Text& text : texts)
        {
            for (char32_t c : FontSubset::codePoints(text.text))
            {
                // Control characters below U+0020 are ignored, and each missing code point is
                // reported once per font, with the first text that used it.
                if (c < 0x20 || face.hasGlyph(c) || !reported.insert(c).second)
                    continue;
                char code[16];
                // %04X pads to four hex digits, so code point 233 prints as U+00E9.
                std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
                m_problems.push_back(std::string(font) + " lacks " + code + " of \"" + text.text + "\" (" + text.where +
                                     ")");
            }
        }
    }
}

void ResourceReport::countTree()
{
    std::set<std::string> particles;
    for (const std::string& name : ParticleEffects::plistNames())
        particles.insert(name);
    std::set<std::string> sheetFiles;
    m_frames = 0;
    m_aliases = 0;
    for (const ResourceManifest::Entry& entry : ResourceManifest::entries())
    {
        if (entry.kind == "sheet" || entry.kind == "sheet texture")
            sheetFiles.insert(entry.path.substr(3));
    }
    for (const std::string& file : m_tree.listFiles())
    {
        // The report's own outputs are left out of the totals.
        if (file.rfind(".report/", 0) == 0 || file == "report.md")
            continue;
        // operator[] creates a zero total the first time a kind appears.
        Total& total = m_totals[kindOf(file, particles, sheetFiles)];
        ++total.files;
        std::error_code error;
        total.bytes += (long long)fs::file_size(m_tree.path(file), error);
        engine::ValueMap plist;
        // Frames and aliases are counted from sd/ only, so the figures are per folder, as markdown
        // states.
        if (file.rfind("sd/", 0) == 0 && endsWith(file, ".plist") && readPlist(m_tree.path(file), plist) &&
            plist.count("frames"))
        {
            for (const auto& [name, frame] : plist.at("frames").asValueMap())
            {
                ++m_frames;
                if (frame.getType() == engine::Value::Type::MAP && frame.asValueMap().count("aliases"))
                    m_aliases += int(frame.asValueMap().at("aliases").asValueVector().size());
            }
        }
    }
}

std::string ResourceReport::markdown(const std::map<std::string, double>& times) const
{
    std::ostringstream out;
    // A Markdown table with right-aligned number columns: one row per kind, then an all row with
    // the sums.
    out << "# Generated resources\n\n| kind | files | bytes |\n|---|---:|---:|\n";
    int files = 0;
    long long bytes = 0;
    for (const auto& [kind, total] : m_totals)
    {
        out << "| " << kind << " | " << total.files << " | " << total.bytes << " |\n";
        files += total.files;
        bytes += total.bytes;
    }
    out << "| all | " << files << " | " << bytes << " |\n\n";
    out << "Sheet frames: " << m_frames << " and " << m_aliases << " aliases (per folder).\n\n";
    out << "Run time (s):";
    double sum = 0;
    // Step times are printed in the map's key order with two decimals and summed into the total.
    for (const auto& [step, seconds] : times)
    {
        char line[64];
        std::snprintf(line, sizeof line, " %s %.2f,", step.c_str(), seconds);
        out << line;
        sum += seconds;
    }
    char line[32];
    std::snprintf(line, sizeof line, " total %.2f\n\n", sum);
    out << line;
    // With problems, a heading precedes them as a bullet list; with none, only the "No problems."
    // line appears.
    if (m_problems.empty())
        out << "No problems.\n";
    else
        out << "## Problems\n\n";
    for (const std::string& problem : m_problems)
        out << "- " << problem << "\n";
    return out.str();
}

} // namespace content
