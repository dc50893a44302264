/*
 * Defines the game's ten particle effects as a table of settings, draws their small textures with
 * cairo, and turns each effect into a plist value map under the loader's key names.
 * Generator::writePictures writes textures() into both picture folders. write() stores one plist
 * per effect. Love.plist names no texture file; instead it carries the heart drawn here,
 * PNG-encoded, gzipped and base64-encoded. plistNames and plist both rebuild the same table from
 * effects(), so names and contents come from one list.
 */
#include "game/content/ParticleEffects.h"

#include "engine/core/FileUtils.h"

#include "game/content/PictureRenderer.h"

#include <zlib.h>

#include <cmath>

namespace content
{

namespace
{

// Colour and alpha channels in 0..1, written to the plist as they are.
struct Rgba
{
    double r, g, b, a;
};

/// One effect's settings; the plist holds them under the loader's keys.
struct Effect
{
    std::string name;
    std::string texture; // empty: the embedded heart
    int maxParticles = 50;
    double duration = -1;
    double life = 1;
    double lifeVariance = 0;
    double angle = 90;
    double angleVariance = 0;
    double startSize = 10;
    double startSizeVariance = 0;
    double endSize = -1;
    double positionVarianceX = 0;
    double positionVarianceY = 0;
    double startSpin = 0;
    double endSpin = 0;
    Rgba startColour{1, 1, 1, 1};
    Rgba startColourVariance{0, 0, 0, 0};
    Rgba endColour{1, 1, 1, 0};
    // Chooses which of the two blend-function pairs plist writes.
    bool additive = false;
    // Gravity mode.
    double speed = 0;
    double speedVariance = 0;
    double gravityX = 0;
    double gravityY = 0;
    double radialAcceleration = 0;
    double tangentialAcceleration = 0;
    // Written as rotationIsDir, and only for gravity-mode effects.
    bool rotationIsDirection = false;
    // Radius mode, when radial.
    bool radial = false;
    double maxRadius = 0;
    double maxRadiusVariance = 0;
    double minRadius = 0;
    double rotatePerSecond = 0;
    double rotatePerSecondVariance = 0;
};

// Shared colours given as 0..255 components scaled to 0..1. kPaleBlue's alpha is below 1, so
// particles starting with it are already translucent.
const Rgba kPink{248 / 255.0, 82 / 255.0, 145 / 255.0, 1};
const Rgba kGold{248 / 255.0, 200 / 255.0, 11 / 255.0, 1};
const Rgba kAmber{252 / 255.0, 177 / 255.0, 25 / 255.0, 1};
const Rgba kPaleBlue{0.75, 0.88, 1.0, 0.8};

// Each effect starts from the Effect defaults, so only the settings that differ are listed. The
// order here is the order write() produces the plists in.
std::vector<Effect> effects()
{
    std::vector<Effect> list;
    Effect e;

    // Resets every field, so no setting carries over from the previous effect.
    e = {};
    e.name = "Bubble.plist";
    e.texture = "particle_bubble.png";
    e.maxParticles = 40;
    e.life = 6;
    e.lifeVariance = 2;
    e.angleVariance = 8;
    e.speed = 36;
    e.speedVariance = 14;
    e.gravityY = 4;
    e.positionVarianceX = 160;
    e.startSize = 10;
    e.startSizeVariance = 6;
    e.endSize = 16;
    e.startColour = {1, 1, 1, 0.75};
    e.endColour = {1, 1, 1, 0.1};
    list.push_back(e);

    e = {};
    e.name = "radian.plist";
    e.texture = "particle_glow.png";
    e.maxParticles = 60;
    e.life = 1.5;
    e.lifeVariance = 0.3;
    e.angleVariance = 180;
    e.radial = true;
    e.maxRadius = 80;
    e.maxRadiusVariance = 12;
    e.minRadius = 8;
    e.rotatePerSecond = 140;
    e.rotatePerSecondVariance = 30;
    e.startSize = 14;
    e.startSizeVariance = 4;
    e.endSize = 4;
    e.startColour = kGold;
    e.endColour = {kAmber.r, kAmber.g, kAmber.b, 0};
    e.additive = true;
    list.push_back(e);

    e = {};
    e.name = "rise.plist";
    e.texture = "particle_glow.png";
    e.maxParticles = 30;
    e.duration = 1.0;
    e.life = 1.0;
    e.lifeVariance = 0.3;
    e.angleVariance = 15;
    e.speed = 60;
    e.speedVariance = 20;
    e.positionVarianceX = 20;
    e.positionVarianceY = 10;
    e.startSize = 18;
    e.endSize = 4;
    e.startColour = kPaleBlue;
    e.endColour = {1, 1, 1, 0};
    list.push_back(e);

    e = {};
    e.name = "Explosion.plist";
    e.texture = "particle_star.png";
    e.maxParticles = 60;
    e.duration = 0.2;
    e.life = 0.6;
    e.lifeVariance = 0.2;
    e.angleVariance = 180;
    e.speed = 130;
    e.speedVariance = 40;
    e.startSize = 16;
    e.startSizeVariance = 6;
    e.endSize = 2;
    e.endSpin = 180;
    e.startColour = {1, 0.95, 0.45, 1};
    e.endColour = {kAmber.r, kAmber.g, kAmber.b, 0};
    e.additive = true;
    list.push_back(e);

    e = {};
    e.name = "speed.plist";
    e.texture = "particle_streak.png";
    e.maxParticles = 40;
    e.duration = 0.5;
    e.life = 0.4;
    e.lifeVariance = 0.1;
    e.angle = 180;
    e.angleVariance = 6;
    e.speed = 320;
    e.speedVariance = 60;
    e.positionVarianceX = 160;
    e.positionVarianceY = 240;
    e.startSize = 28;
    e.endSize = 20;
    e.rotationIsDirection = true;
    e.startColour = {1, 1, 1, 0.8};
    e.endColour = {1, 1, 1, 0};
    list.push_back(e);

    e = {};
    e.name = "moto.plist";
    e.texture = "particle_star.png";
    e.maxParticles = 80;
    e.duration = 1.0;
    e.life = 1.5;
    e.lifeVariance = 0.4;
    e.angle = 270;
    e.angleVariance = 20;
    e.speed = 80;
    e.speedVariance = 30;
    e.gravityY = -40;
    e.positionVarianceX = 160;
    e.startSize = 12;
    e.startSizeVariance = 4;
    e.endSize = 6;
    e.endSpin = 360;
    e.startColour = kGold;
    e.endColour = {1, 1, 0.8, 0};
    e.additive = true;
    list.push_back(e);

    e = {};
    e.name = "warp.plist";
    e.texture = "particle_glow.png";
    e.maxParticles = 100;
    e.life = 1.0;
    e.lifeVariance = 0.2;
    e.angleVariance = 180;
    e.radial = true;
    e.maxRadius = 220;
    e.maxRadiusVariance = 30;
    e.minRadius = 0;
    e.rotatePerSecond = 360;
    e.rotatePerSecondVariance = 60;
    e.startSize = 24;
    e.startSizeVariance = 8;
    e.endSize = 6;
    e.startColour = {1, 1, 1, 0.9};
    e.endColour = {0.8, 0.9, 1, 0};
    e.additive = true;
    list.push_back(e);

    e = {};
    e.name = "awa.plist";
    e.texture = "particle_bubble.png";
    e.maxParticles = 30;
    e.life = 3;
    e.lifeVariance = 1;
    e.angleVariance = 12;
    e.speed = 30;
    e.speedVariance = 10;
    e.positionVarianceX = 100;
    e.positionVarianceY = 40;
    e.startSize = 12;
    e.startSizeVariance = 6;
    e.endSize = 18;
    e.startColour = {1, 1, 1, 0.8};
    e.endColour = {1, 1, 1, 0};
    list.push_back(e);

    e = {};
    e.name = "light.plist";
    e.texture = "particle_glow.png";
    e.maxParticles = 40;
    e.life = 0.5;
    e.lifeVariance = 0.15;
    e.angleVariance = 180;
    e.speed = 12;
    e.speedVariance = 10;
    e.startSize = 22;
    e.startSizeVariance = 4;
    e.endSize = 0;
    e.startColour = {1, 0.98, 0.7, 1};
    e.endColour = {1, 0.9, 0.5, 0};
    e.additive = true;
    list.push_back(e);

    e = {};
    // The only effect without a texture name, so plist embeds the heart for it; write() checks the
    // embedded data for this name.
    e.name = "Love.plist";
    e.maxParticles = 30;
    e.duration = 1.5;
    e.life = 1.2;
    e.lifeVariance = 0.3;
    e.angleVariance = 40;
    e.speed = 80;
    e.speedVariance = 25;
    e.gravityY = -20;
    e.positionVarianceX = 30;
    e.startSize = 24;
    e.startSizeVariance = 6;
    e.endSize = 12;
    e.startSpin = -15;
    e.endSpin = 15;
    e.startColour = kPink;
    e.startColourVariance = {0.05, 0.1, 0.1, 0};
    e.endColour = {1, 0.7, 0.8, 0};
    list.push_back(e);
    return list;
}

/// A soft round light: white, alpha falling off from the centre.
void drawGlow(cairo_t* cr)
{
    // Centre 16,16, radius 16. Alpha reaches 0 at the texture's edge, and at 35% of the radius it
    // is already down to 0.65.
    cairo_pattern_t* light = cairo_pattern_create_radial(16, 16, 0, 16, 16, 16);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(light, 0.35, 1, 1, 1, 0.65);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
}

void drawBubble(cairo_t* cr)
{
    // The inner circle sits up and to the left of the centre, so the shading is off-centre. Alpha
    // rises from 0.15 inside to 0.9 at the rim.
    cairo_pattern_t* body = cairo_pattern_create_radial(12, 11, 2, 16, 16, 14);
    cairo_pattern_add_color_stop_rgba(body, 0, 1, 1, 1, 0.15);
    cairo_pattern_add_color_stop_rgba(body, 0.8, 0.8, 0.93, 1, 0.25);
    cairo_pattern_add_color_stop_rgba(body, 1, 0.9, 0.97, 1, 0.9);
    cairo_arc(cr, 16, 16, 14, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // A small, nearly opaque highlight in the upper left, drawn over the body.
    cairo_arc(cr, 11, 10, 3.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_fill(cr);
}

void drawStar(cairo_t* cr)
{
    // Ten points alternate between radius 15 and 6, 36 degrees apart, starting straight up. i = 0
    // gives 16,1, the top tip; i = 1 gives an inner point at -54 degrees.
    for (int i = 0; i < 10; ++i)
    {
        const double radius = i % 2 == 0 ? 15 : 6;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double x = 16 + radius * std::cos(angle);
        const double y = 16 + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_radial(16, 16, 1, 16, 16, 15);
    cairo_pattern_add_color_stop_rgba(fill, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(fill, 1, 1, 1, 1, 0.7);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

void drawStreak(cairo_t* cr)
{
    // Alpha rises from 0 on the left to 0.9 at 70% of the width, then falls back to 0 at the right
    // end. It is painted on a 4-pixel band through the middle, y 14 to 18.
    cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, 32, 0);
    cairo_pattern_add_color_stop_rgba(line, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(line, 0.7, 1, 1, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(line, 1, 1, 1, 1, 0);
    cairo_rectangle(cr, 0, 14, 32, 4);
    cairo_set_source(cr, line);
    cairo_fill(cr);
    cairo_pattern_destroy(line);
}

void drawHeart(cairo_t* cr)
{
    // Starts and ends at the bottom tip, 16,28. The two middle curves meet at 16,9, the dip
    // between the lobes.
    cairo_move_to(cr, 16, 28);
    cairo_curve_to(cr, 4, 20, 1, 12, 5, 7);
    cairo_curve_to(cr, 9, 2, 15, 4, 16, 9);
    cairo_curve_to(cr, 17, 4, 23, 2, 27, 7);
    cairo_curve_to(cr, 31, 12, 28, 20, 16, 28);
    cairo_close_path(cr);
    // A vertical gradient from white at the top to light grey at the bottom.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 4, 0, 28);
    cairo_pattern_add_color_stop_rgba(fill, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(fill, 1, 0.92, 0.92, 0.92, 1);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

// Every particle texture is 32x32, the size the draw functions' coordinates assume.
Picture texture(const std::string& name, void (*draw)(cairo_t*))
{
    Picture p;
    p.name = name;
    p.width = 32;
    p.height = 32;
    p.draw = draw;
    return p;
}

// Stores every setting as a double, including the integer zeros passed through it.
void put(engine::ValueMap& map, const char* key, double value)
{
    map[key] = value;
}

} // namespace

// Bubble and awa use particle_bubble; radian, rise, warp and light use particle_glow; Explosion
// and moto use particle_star; speed uses particle_streak.
std::vector<Picture> ParticleEffects::textures()
{
    return {texture("particle_glow.png", drawGlow), texture("particle_bubble.png", drawBubble),
            texture("particle_star.png", drawStar), texture("particle_streak.png", drawStreak)};
}

// Not among textures(), so writePictures does not write it as a file; it appears only inside
// Love.plist.
Picture ParticleEffects::embeddedHeart()
{
    return texture("particle_heart.png", drawHeart);
}

std::vector<std::string> ParticleEffects::plistNames()
{
    std::vector<std::string> names;
    for (const Effect& e : effects())
        names.push_back(e.name);
    return names;
}

// Searches the freshly built table by name; an unknown name gives an empty map.
engine::ValueMap ParticleEffects::plist(const std::string& name)
{
    engine::ValueMap m;
    for (const Effect& e : effects())
    {
        if (e.name != name)
            continue;
        // Stored as an int directly rather than through put.
        m["maxParticles"] = e.maxParticles;
        put(m, "angle", e.angle);
        put(m, "angleVariance", e.angleVariance);
        put(m, "duration", e.duration);
        // Textures are loaded with premultiplied colour.
        m["blendFuncSource"] = e.additive ? 770 : 1;
        m["blendFuncDestination"] = e.additive ? 1 : 771;
        const auto colour = [&m](const std::string& prefix, const Rgba& c)
        {
            put(m, (prefix + "Red").c_str(), c.r);
            put(m, (prefix + "Green").c_str(), c.g);
            put(m, (prefix + "Blue").c_str(), c.b);
            put(m, (prefix + "Alpha").c_str(), c.a);
        };
        colour("startColor", e.startColour);
        colour("startColorVariance", e.startColourVariance);
        colour("finishColor", e.endColour);
        // Settings that Effect does not model are written as fixed zeros.
        colour("finishColorVariance", {0, 0, 0, 0});
        put(m, "startParticleSize", e.startSize);
        put(m, "startParticleSizeVariance", e.startSizeVariance);
        put(m, "finishParticleSize", e.endSize);
        put(m, "finishParticleSizeVariance", 0);
        put(m, "sourcePositionx", 0);
        put(m, "sourcePositiony", 0);
        put(m, "sourcePositionVariancex", e.positionVarianceX);
        put(m, "sourcePositionVariancey", e.positionVarianceY);
        put(m, "rotationStart", e.startSpin);
        put(m, "rotationStartVariance", 0);
        put(m, "rotationEnd", e.endSpin);
        put(m, "rotationEndVariance", 0);
        // Only the chosen mode's key group follows. For example, radian.plist gets maxRadius 80
        // and no speed or gravity keys.
        m["emitterType"] = e.radial ? 1 : 0;
        if (e.radial)
        {
            put(m, "maxRadius", e.maxRadius);
            put(m, "maxRadiusVariance", e.maxRadiusVariance);
            put(m, "minRadius", e.minRadius);
            put(m, "minRadiusVariance", 0);
            put(m, "rotatePerSecond", e.rotatePerSecond);
            put(m, "rotatePerSecondVariance", e.rotatePerSecondVariance);
        }
        else
        {
            put(m, "gravityx", e.gravityX);
            put(m, "gravityy", e.gravityY);
            put(m, "speed", e.speed);
            put(m, "speedVariance", e.speedVariance);
            put(m, "radialAcceleration", e.radialAcceleration);
            put(m, "radialAccelVariance", 0);
            put(m, "tangentialAcceleration", e.tangentialAcceleration);
            put(m, "tangentialAccelVariance", 0);
            m["rotationIsDir"] = e.rotationIsDirection;
        }
        put(m, "particleLifespan", e.life);
        put(m, "particleLifespanVariance", e.lifeVariance);
        // Set to 1 on every plist.
        m["yCoordFlipped"] = 1;
        if (!e.texture.empty())
        {
            m["textureFileName"] = e.texture;
        }
        else
        {
            // Drawn at the hd scale: one texture serves both folders.
            std::string error;
            // The heart is rendered at scale 2, PNG-encoded, gzipped, then base64-encoded into a
            // string value, with textureFileName left empty beside it.
            const std::vector<uint8_t> png = PictureRenderer::render(embeddedHeart(), 2, error).encodePng();
            const std::vector<uint8_t> packed = gzip(png);
            m["textureFileName"] = std::string();
            m["textureImageData"] = engine::base64Encode(packed.data(), packed.size());
        }
    }
    return m;
}

bool ParticleEffects::write(ResourceTree& tree)
{
    bool ok = true;
    // One plist per effect, named after the effect, at the tree's top level rather than in sd/ or
    // hd/.
    for (const std::string& name : plistNames())
    {
        const engine::ValueMap map = plist(name);
        // at() is used because textureImageData exists only for an effect without a texture file.
        if (name == "Love.plist" && map.at("textureImageData").asString().empty())
        {
            tree.fail("Love.plist: the embedded texture could not be made");
            ok = false;
        }
        // writePlist is evaluated first, so it still runs after an earlier failure has set ok to
        // false.
        ok = tree.writePlist(name, map) && ok;
    }
    return ok;
}

std::vector<uint8_t> ParticleEffects::gzip(const std::vector<uint8_t>& bytes)
{
    // Zero-initialised so that zalloc, zfree and opaque are null, which makes zlib use its default
    // allocator.
    z_stream stream{};
    // 15 + 16: a gzip wrapper; zlib writes a zero time stamp and no name.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the most one deflate call can produce for this input, plus 32 bytes of
    // margin, so a single Z_FINISH call can complete the stream.
    std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // Any result other than Z_STREAM_END returns an empty vector, and so does an init failure
    // above.
    const int result = deflate(&stream, Z_FINISH);
    // total_out is the number of bytes written, so the vector is trimmed to just the gzip data.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::vector<uint8_t>();
}

} // namespace content
