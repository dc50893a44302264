/*
 * Builds the game's resource folder in three calls that share nothing but the output folder on
 * disk. writeMedia clears all of it except fonts/ and the timing folder, checks names, and draws
 * the sd and hd pictures in parallel; it also writes particles, sounds and tables. writeFonts
 * subsets the two system CJK faces to the characters gathered from the base set, the table texts
 * and the source literals. writeReport checks the result and writes the hash list and a markdown
 * report. Each step stores its run time under kTimingFolder, and writeReport reads these back.
 */
#include "game/content/Generator.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include "game/content/BitmapFonts.h"
#include "game/content/ContactSheet.h"
#include "game/content/FaceFile.h"
#include "game/content/FontSubset.h"
#include "game/content/FrameNames.h"
#include "game/content/ParticleEffects.h"
#include "game/content/PictureRenderer.h"
#include "game/content/ResourceReport.h"
#include "game/content/SoundBank.h"
#include "game/content/SourceLiterals.h"
#include "game/content/SpriteSheetPage.h"
#include "game/content/TreeHashes.h"
#include "game/content/art/Art.h"
#include "game/content/art/TextFace.h"
#include "game/content/tables/Tables.h"
#include "game/data/GameFonts.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace content
{

namespace
{

// Scale 1 maps to sd/ and any other scale to hd/. writePictures later takes the first two
// characters as the contact picture name, so "sd/" gives contact/sd.png.
std::string folderOf(int scale)
{
    return scale == 1 ? "sd/" : "hd/";
}

/// The downloadable copy of the item sheet the content-sync tests serve: format 2, named as the download.
constexpr const char* kDownloadableSheet = "ItemIcon_ItemSheet.plist";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One game font: the system collection to read, the style to look for in it, and the output file.
// kGameFaces[0] is also the face the bitmap fonts are drawn with, so the order of the table
// matters.
struct GameFace
{
    const char* collection;
    const char* style;
    const char* file;
};

const GameFace kGameFaces[] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Bold", GameFonts::kHeavy},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Regular", GameFonts::kMedium},
};

constexpr const char* kLicenceFile = "fonts/OFL.txt";

/// The font licence as the Debian package states it: the copyright lines of the font files and the licence
/// text, with the copyright file's continuation markers removed.
std::string licenceText()
{
    std::ifstream in("/usr/share/doc/fonts-noto-cjk/copyright");
    std::string text = "Noto Sans CJK (subset for this game as GameSans-Heavy and GameSans-Medium)\n\n";
    std::string line;
    enum class Part
    {
        Before,
        Copyright,
        Licence,
        After,
    } part = Part::Before;
    while (std::getline(in, line))
    {
        if (part == Part::Before && line == "Files: *")
            part = Part::Copyright;
        else if (part == Part::Copyright && line.rfind("License:", 0) == 0)
            part = Part::After;
        else if (part == Part::After && line == "License: SIL-1.1")
        {
            part = Part::Licence;
            continue;
        }
        else if (part == Part::Licence && (line.empty() || line[0] != ' '))
            break;
        if (part == Part::Copyright)
            text += line + "\n";
        else if (part == Part::Licence)
            text += (line == " ." ? std::string() : line.substr(1)) + "\n";
    }
    return text;
}

/// The face the overview pictures are labelled with.
const char* const kLabelFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

/// The sources whose literals the fonts must cover and the report checks.
const std::vector<std::string> kSourceFolders{"game", "app"};

} // namespace

Generator::Generator(GeneratorOptions options) : m_options(std::move(options)) {}

// A timing file holds the seconds with two decimals on its first line, then any totals. For
// example, 3.456 seconds with "120 characters\n" gives "3.46\n120 characters\n". writeReport reads
// back only the first number.
void Generator::writeTiming(const std::string& step, double seconds, const std::string& totals)
{
    ResourceTree tree(m_options.output);
    char line[64];
    std::snprintf(line, sizeof line, "%.2f\n", seconds);
    tree.writeText(std::string(kTimingFolder) + step + ".txt", line + totals);
}

bool Generator::writeMedia()
{
    const auto start = std::chrono::steady_clock::now();
    ResourceTree tree(m_options.output);
    // Everything this step owns goes first, so nothing stale survives a renamed picture.
    for (const std::string& file : tree.listFiles())
    {
        // Keeps the fonts step's output and the earlier timings, so a media run does not discard
        // what the fonts step wrote.
        if (file.rfind("fonts/", 0) != 0 && file.rfind(kTimingFolder, 0) != 0)
            tree.remove(file);
    }
    tree.remove("sd");
    tree.remove("hd");
    tree.remove("contact");

    // Name clashes are recorded as failures but do not stop the pictures being written; only the
    // final failure count reports them.
    checkPictureNames(tree);
    // The hd pictures, four times the pixels of the sd ones, are drawn beside everything else.
    std::thread hd([this, &tree] { writePictures(tree, 2); });
    writePictures(tree, 1);
    ParticleEffects::write(tree);
    SoundBank::write(tree);
    // The tables are written against the root path rather than through tree, so their failure has
    // to be recorded here by hand.
    if (!writeTables(tree.getRoot()))
        tree.fail("the data tables could not be written");
    // Joined before the timing and the failure count, so the hd failures are counted and the
    // lambda's reference to tree is still valid. A std::thread that is still joinable when
    // destroyed terminates the program.
    hd.join();

    writeTiming("media", secondsSince(start), "");
    return tree.getFailures() == 0;
}

void Generator::checkPictureNames(ResourceTree& tree)
{
    for (const std::string& problem : FrameNames::problems(sheets()))
        tree.fail(problem);
    // Image file names are only checked against each other, not against sheet frame names.
    std::set<std::string> fileNames;
    for (const Picture& picture : imageFiles())
    {
        if (!fileNames.insert(picture.name).second)
            tree.fail("image file " + picture.name + " is listed twice");
    }
}

void Generator::writePictures(ResourceTree& tree, int scale)
{
    // Particle textures are written like image files, into the scale's folder, so both folders get
    // them.
    std::vector<Picture> files = imageFiles();
    for (Picture& texture : ParticleEffects::textures())
        files.push_back(std::move(texture));
    const std::vector<Sheet> allSheets = sheets();

    // The label face is read from the Regular collection and the heavy face from kGameFaces[0]. If
    // either cannot be opened, this scale writes nothing beyond the failure.
    const int labelIndex = FaceFile::findFace(kLabelFontPath, art::TextFace::kFamily, "Regular");
    FaceFile labelFace(kLabelFontPath, labelIndex);
    const GameFace& heavy = kGameFaces[0];
    FaceFile heavyFace(heavy.collection, FaceFile::findFace(heavy.collection, art::TextFace::kFamily, heavy.style));
    if (!labelFace.isOpen() || !heavyFace.isOpen())
    {
        tree.fail(std::string("cannot open the Noto Sans CJK SC faces in ") + heavy.collection + " and " +
                  kLabelFontPath + " (install fonts-noto-cjk)");
        return;
    }

    const std::string folder = folderOf(scale);
    ContactSheet contact(scale, labelFace.cairoFace());
    for (const Sheet& sheet : allSheets)
    {
        // Inverts the sheet's alias map to frame -> aliases, so each packed frame carries its own
        // aliases. A frame with no alias gets an empty list from operator[].
        std::map<std::string, std::vector<std::string>> aliases;
        for (const auto& [alias, frame] : sheet.aliases)
            aliases[frame].push_back(alias);
        std::vector<SpriteSheetPage::Input> inputs;
        std::map<std::string, Raster> drawn;
        for (const Picture& frame : sheet.frames)
        {
            std::string error;
            Raster pixels = PictureRenderer::render(frame, scale, error);
            // A frame that fails to render is reported and left out, and the sheet is still packed
            // from the remaining frames.
            if (!error.empty())
            {
                tree.fail(sheet.plist + ": " + error);
                continue;
            }
            // Copied before the pixels move into the page input, because the contact cells below
            // need them.
            drawn[frame.name] = pixels;
            inputs.push_back({frame.name, std::move(pixels), frame.trimmable, aliases[frame.name]});
        }
        SpriteSheetPage page;
        std::string error;
        // When packing fails, the sheet's texture, plist, fixture and contact section are all
        // skipped.
        if (!page.build(sheet.plist, std::move(inputs), error))
        {
            tree.fail(error);
            continue;
        }
        tree.writePng(folder + sheet.texture, page.getPage());
        tree.writePlist(folder + sheet.plist, page.toPlist(3, sheet.texture));
        // Only the downloadable item sheet gets fixtures, and only when a fixture folder was
        // given. sd and hd get separate stems; at scale 2 the PNG is "<bundle
        // id>.ItemIcon_ItemSheet-hd.png".
        if (sheet.plist == kDownloadableSheet && !m_options.fixtures.empty())
        {
            // Named as the content sync stores the download.
            ResourceTree fixtures(m_options.fixtures);
            const std::string stem = engine::FileUtils::getBundleIdentifier() +
                                     (scale == 1 ? ".ItemIcon_ItemSheet" : ".ItemIcon_ItemSheet-hd");
            fixtures.writePng(stem + ".png", page.getPage());
            fixtures.writePlist(stem + ".plist", page.toPlist(2, ""));
            // The fixture tree counts its own failures, so one is copied into tree to affect this
            // step's result.
            if (fixtures.getFailures() > 0)
                tree.fail("the item sheet fixture could not be written");
        }
        contact.addSection(sheet.plist);
        // The cells show the pictures as drawn, not as read back from the page: they are the reference the
        // packed frames are checked against.
        for (const SpriteSheetPage::Frame& frame : page.getFrames())
            contact.addCell(frame.name, drawn[frame.name]);
    }

    if (!files.empty())
        contact.addSection("image files");
    for (const Picture& picture : files)
    {
        std::string error;
        const Raster pixels = PictureRenderer::render(picture, scale, error);
        if (!error.empty())
        {
            tree.fail(error);
            continue;
        }
        tree.writePng(folder + picture.name, pixels);
        contact.addThumbnail(picture.name, pixels);
    }
    const std::vector<Raster> fontPages = BitmapFonts::write(tree, folder, scale, heavyFace.cairoFace());
    contact.addSection("bitmap fonts");
    // Page i is paired with the i-th entry of BitmapFonts::fonts(), so both lists must keep the
    // same order. Empty pages get no thumbnail.
    for (size_t i = 0; i < fontPages.size(); ++i)
    {
        if (!fontPages[i].isEmpty())
            contact.addThumbnail(BitmapFonts::fonts()[i].file, fontPages[i]);
    }
    tree.writePng("contact/" + folder.substr(0, 2) + ".png", contact.render());
    tree.writePlist("contact/" + folder.substr(0, 2) + ".plist", contact.index());
}

std::set<char32_t> Generator::fontCharacters() const
{
    // A set, so a character that appears many times counts once, and the size in the fonts timing
    // is the number of distinct code points.
    std::set<char32_t> characters = FontSubset::baseCharacters();
    for (const std::string& text : allTexts())
    {
        for (char32_t c : FontSubset::codePoints(text))
            characters.insert(c);
    }
    // Literals are read from the game and app folders under the sources root, so a new string in
    // the code widens the subset on the next fonts run.
    for (const SourceLiterals::Literal& literal : SourceLiterals::scanTree(m_options.sources, kSourceFolders))
    {
        for (char32_t c : FontSubset::codePoints(literal.text))
            characters.insert(c);
    }
    return characters;
}

bool Generator::writeFonts()
{
    const auto start = std::chrono::steady_clock::now();
    ResourceTree tree(m_options.output);
    // The whole fonts folder is cleared first, so a face that now fails leaves no earlier file
    // behind.
    tree.remove("fonts");
    const std::set<char32_t> characters = fontCharacters();
    for (const GameFace& face : kGameFaces)
    {
        const int index = FaceFile::findFace(face.collection, art::TextFace::kFamily, face.style);
        // A face that cannot be found or subset is reported and skipped. The other face and the
        // licence are still written.
        if (index < 0)
        {
            tree.fail(std::string("no ") + art::TextFace::kFamily + " " + face.style + " face in " + face.collection +
                      " (install fonts-noto-cjk)");
            continue;
        }
        std::vector<uint8_t> bytes;
        std::string error;
        if (!FontSubset::subset(face.collection, index, characters, bytes, error))
        {
            tree.fail(error);
            continue;
        }
        tree.writeBytes(face.file, bytes.data(), bytes.size());
    }
    // The licence is written whatever happened to the faces.
    tree.writeText(kLicenceFile, licenceText());
    writeTiming("fonts", secondsSince(start), std::to_string(characters.size()) + " characters\n");
    return tree.getFailures() == 0;
}

bool Generator::writeReport()
{
    const auto start = std::chrono::steady_clock::now();
    ResourceTree tree(m_options.output);
    ResourceReport report(tree, m_options.sources);
    const bool clean = report.run();
    for (const std::string& problem : report.getProblems())
        engine::logError("resgen: %s", problem.c_str());
    tree.writeText(TreeHashes::kFileName, TreeHashes::list(tree));

    std::map<std::string, double> times;
    // A missing or unreadable timing file leaves that step out of the times rather than failing
    // the report.
    for (const char* step : {"media", "fonts"})
    {
        std::ifstream in(tree.path(std::string(kTimingFolder) + step + ".txt"));
        double seconds = 0;
        if (in >> seconds)
            times[step] = seconds;
    }
    // The report's own time is taken before the markdown is rendered and written, so that work is
    // not included in it.
    times["report"] = secondsSince(start);
    const std::string text = report.markdown(times);
    tree.writeText("report.md", text);
    std::fputs(text.c_str(), stdout);
    // Returns false when the report found problems and also when any write failed.
    return clean && tree.getFailures() == 0;
}

} // namespace content
