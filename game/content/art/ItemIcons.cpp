/*
 * Produces the pictures of the item sheet. Every item id gets a 100 x 100 icon, and ids 101-299
 * also get a 48 x 48 shop tile that redraws the same icon scaled onto a coloured plate. Three
 * aquarium tiles and five gold-pack tiles are added after that. Each picture holds a lambda that
 * captures only its id, colour or pack number, so the drawing runs later, whenever the picture is
 * rendered. Sparkle and coin positions come from a `Pcg32` seeded by name, so the same picture
 * always renders identically.
 */
#include "game/content/art/ItemIcons.h"

#include "game/content/SharedNames.h"
#include "game/content/art/Eggs.h"
#include "game/content/art/Icons.h"
#include "game/content/art/Pcg32.h"
#include "game/content/art/Widgets.h"

#include <cmath>
#include <string>

namespace content::art
{

namespace
{

/// Draws item `id` into a 100 x 100 box.
void item(cairo_t* cr, int id)
{
    const Rgb glowColours[] = {palette::galleryPink, palette::sky, palette::gold, palette::lavender, palette::violet};
    const Rgb timeColours[] = {palette::sky, palette::amber, palette::pink, palette::mint, palette::violet};
    // `kind` is the last two digits of the id. For example, id 103 gives kind 3, which selects
    // lavender for the glow (index 3 % 5).
    int kind = id % 100;
    if (id < 200)
    {
        // The same egg as in the tank and the shop, on a glow of its colour.
        glow(cr, 50, 52, 48, lighter(glowColours[kind % 5], 0.4), 0.6);
        drawEgg(cr, Box{13, 14, 74, 76}, eggKindOfItem(id));
        // The seed comes from the picture's own name, so sparkle positions stay the same on every
        // render. Stronger kinds get more of them: id 103 gets 2 + 3 = 5.
        Pcg32 random = Pcg32::forName("item_icon_" + std::to_string(id));
        for (int i = 0; i < 2 + kind; ++i)
        {
            sparkle(cr, random.range(14, 86), random.range(14, 86), random.range(4, 8), palette::white);
        }
        return;
    }
    // Ids from 200 up are drawn as an hourglass on a round button, tinted by kind.
    Rgb c = timeColours[kind % 5];
    roundButton(cr, 50, 50, 44, lighter(c, 0.2));
    drawIcon(cr, Icon::Hourglass, 50, 50, 58, c);
    // More arrows for stronger time items.
    for (int i = 0; i <= kind; ++i)
    {
        // The kind + 1 sparkles sit 40 points from the centre, starting straight up and stepping
        // 0.5 rad clockwise. Kind 2 puts them at -1.57, -1.07 and -0.57 rad.
        double angle = -kPi / 2 + i * 0.5;
        sparkle(cr, 50 + std::cos(angle) * 40, 50 + std::sin(angle) * 40, 6, palette::yellow);
    }
}

void shopPlate(cairo_t* cr, double w, double h, Rgb c)
{
    PanelStyle plate;
    plate.base = c;
    plate.radius = 10;
    plate.field = 4;
    plate.fieldColour = palette::white;
    panel(cr, Box{0, 0, w, h}, plate);
}

void coins(cairo_t* cr, double w, double h, int pack)
{
    shopPlate(cr, w, h, palette::amber);
    // Pack 0 has one coin and pack 4 has nine. The sideways jitter also grows with the pack, from
    // ±4 to ±16 points.
    int count = 1 + pack * 2;
    Pcg32 random = Pcg32::forName("shop_icon40" + std::to_string(pack));
    for (int i = 0; i < count; ++i)
    {
        double x = w / 2 + random.range(-1, 1) * (4 + pack * 3);
        // The coins stack upward from 72% of the height in steps of 18/count, so every pack rises
        // about 18 points in total. Pack 0 has a single coin and takes no step.
        double y = h * 0.72 - i * (pack == 0 ? 0 : 18.0 / count) - random.range(0, 3);
        drawIcon(cr, Icon::Coin, x, y, 18, palette::gold);
    }
}

} // namespace

std::vector<Picture> itemIconFrames()
{
    std::vector<Picture> out;
    for (int id : SharedNames::itemIds())
    {
        out.push_back(
            picture("item_icon_" + std::to_string(id), 100, 100, [id](cairo_t* cr, double, double) { item(cr, id); }));
        // Only items in 101-299 are sold, so only they get a shop tile. Eggs get a pink plate and
        // time items a blue one.
        if (id >= 101 && id <= 299)
        {
            out.push_back(picture("shop_icon" + std::to_string(id), 48, 48,
                                  [id](cairo_t* cr, double w, double h)
                                  {
                                      shopPlate(cr, w, h, id < 200 ? palette::pink : palette::settingsBlue);
                                      cairo_save(cr);
                                      cairo_translate(cr, 6, 6);
                                      // This leaves a 6-point margin and maps the item's 100-point
                                      // box into the rest. For a 48-point tile the scale is 36/100
                                      // = 0.36.
                                      cairo_scale(cr, (w - 12) / 100, (h - 12) / 100);
                                      item(cr, id);
                                      cairo_restore(cr);
                                  }));
        }
    }
    const Rgb tanks[] = {palette::lavender, palette::sea, palette::violet};
    // n = 1..3 produces "shop_icon301" to "shop_icon303", each with its own plate colour.
    for (int n = 1; n <= 3; ++n)
    {
        Rgb c = tanks[n - 1];
        out.push_back(picture("shop_icon30" + std::to_string(n), 48, 48,
                              [c](cairo_t* cr, double w, double h)
                              {
                                  shopPlate(cr, w, h, c);
                                  drawIcon(cr, Icon::Tank, w / 2, h / 2, w * 0.7, palette::coral);
                              }));
    }
    for (int pack = 0; pack <= 4; ++pack)
    {
        out.push_back(picture("shop_icon40" + std::to_string(pack), 48, 48,
                              [pack](cairo_t* cr, double w, double h) { coins(cr, w, h, pack); }));
    }
    return out;
}

} // namespace content::art
