/*
 * Builds the encyclopedia's rarity pictures. For each rarity 1 to 4 it makes a 70×64 cell, a 40×18
 * badge plate and a 120×30 title word, all coloured by rarityColour. Each Picture pairs a name and
 * size with a drawing lambda. The lambda captures its colour and text by value, so they still hold
 * after the loop's locals are gone. The result holds 12 pictures, in the order cell, badge, title
 * for each rarity in turn.
 */
#include "game/content/art/Zukan.h"

#include "game/content/SharedNames.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/Widgets.h"

#include <string>

namespace content::art
{

std::vector<Picture> rarityFrames()
{
    std::vector<Picture> out;
    const char* badges[] = {"N", "R", "SR", "SSR"};
    for (int rarity = 1; rarity <= 4; ++rarity)
    {
        // Example: rarity 3 gives "103.png".
        std::string suffix = "10" + std::to_string(rarity) + ".png";
        Rgb c = rarityColour(rarity);
        // 70 wide: four cells 1.05 widths apart from x 50 centre on the 320-point screen.
        out.push_back(picture("pr_bg_" + suffix, 70, 64,
                              [c, rarity, suffix](cairo_t* cr, double w, double h)
                              {
                                  PanelStyle cell;
                                  cell.base = c;
                                  cell.radius = 10;
                                  cell.field = 5;
                                  cell.fieldColour = lighter(c, 0.85);
                                  panel(cr, Box{0, 0, w, h}, cell);
                                  // A generator named after the cell places the sparkles.
                                  Pcg32 random = Pcg32::forName("pr_bg_" + suffix);
                                  // Draws one sparkle fewer than the rarity: none for rarity 1,
                                  // three for rarity 4. Only rarity 4 uses gold instead of the
                                  // cell's colour.
                                  for (int i = 1; i < rarity; ++i)
                                  {
                                      // Sparkle centres stay at least 10 points from every edge.
                                      sparkle(cr, random.range(10, w - 10), random.range(10, h - 10), 4,
                                              rarity == 4 ? palette::gold : c);
                                  }
                              }));
        // badges holds four entries, so the index rarity − 1 runs from 0 to 3.
        std::string badge = badges[rarity - 1];
        out.push_back(picture("txt_zukan_rare_" + suffix, 40, 18,
                              [c, badge](cairo_t* cr, double w, double h)
                              {
                                  PanelStyle plate;
                                  plate.base = c;
                                  plate.radius = h / 2;
                                  plate.rim = 1.5;
                                  panel(cr, Box{0, 0, w, h}, plate);
                                  TextStyle text = outlined(12, darker(c, 0.5), 2.5);
                                  // The badge text may be at most 34 points wide.
                                  text.maxWidth = w - 6;
                                  drawText(cr, badge, w / 2, h / 2, text);
                              }));
        // Like the badges, the rarity words are indexed by rarity − 1.
        std::string word = SharedNames::rarityWords()[static_cast<size_t>(rarity - 1)];
        out.push_back(picture("txt_rare_" + suffix, 120, 30,
                              [c, word](cairo_t* cr, double w, double h)
                              {
                                  TextStyle text;
                                  text.size = 24;
                                  text.gradient = true;
                                  text.fill = palette::white;
                                  // The fill fades from white at the top to a light tint of the
                                  // rarity colour at the foot.
                                  text.fillBottom = lighter(c, 0.4);
                                  text.outline = darker(c, 0.35);
                                  text.outlineWidth = 4.5;
                                  // The mission list shows the word at half size on a 30-point icon.
                                  text.maxWidth = w / 2 - 4;
                                  drawText(cr, word, w / 2, h / 2, text);
                              }));
    }
    return out;
}

} // namespace content::art
