#include "app/LayoutCheck.h"

#include "engine/core/Mat4.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/VertexFormats.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/LabelProtocol.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/MenuItemToggle.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/extension/ScrollView.h"

#include "app/IntendedOverlaps.h"
#include "app/ScriptCommand.h"
#include "app/ShownFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{

using engine::Rect;
using engine::Vec2;

/// Edges this close (design points) touch rather than overlap or stick out.
constexpr float kSlack = 2.0f;
/// A pixel this close (largest channel difference) to an ink colour is ink.
constexpr int kInkDistance = 40;
/// A picture this share of the screen wide spans it: it hides what lies under it.
constexpr float kSpanning = 0.9f;

Rect worldBox(const engine::Mat4& toWorld, const Rect& local)
{
    float minX = INFINITY;
    float minY = INFINITY;
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    for (const Vec2& corner : {Vec2(local.getMinX(), local.getMinY()), Vec2(local.getMaxX(), local.getMinY()),
                               Vec2(local.getMinX(), local.getMaxY()), Vec2(local.getMaxX(), local.getMaxY())})
    {
        engine::Vec3 point(corner.x, corner.y, 0.0f);
        toWorld.transformPoint(&point);
        minX = std::min(minX, point.x);
        minY = std::min(minY, point.y);
        maxX = std::max(maxX, point.x);
        maxY = std::max(maxY, point.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect contentBox(const engine::Node* node)
{
    return worldBox(node->getNodeToWorldTransform(), Rect(Vec2::ZERO, node->getContentSize()));
}

/// The common part; a size of 0 or less when there is none.
Rect common(const Rect& a, const Rect& b)
{
    const float minX = std::max(a.getMinX(), b.getMinX());
    const float minY = std::max(a.getMinY(), b.getMinY());
    return Rect(minX, minY, std::min(a.getMaxX(), b.getMaxX()) - minX, std::min(a.getMaxY(), b.getMaxY()) - minY);
}

bool isEmpty(const Rect& rect)
{
    return rect.size.width <= 0.0f || rect.size.height <= 0.0f;
}

/// The edges of `inner` past `outer` by more than the slack ("left, top").
std::string sidesPast(const Rect& outer, const Rect& inner)
{
    std::string sides;
    auto add = [&sides](bool past, const char* side)
    {
        if (past)
            sides += (sides.empty() ? "" : ", ") + std::string(side);
    };
    add(inner.getMinX() < outer.getMinX() - kSlack, "left");
    add(inner.getMaxX() > outer.getMaxX() + kSlack, "right");
    add(inner.getMaxY() > outer.getMaxY() + kSlack, "top");
    add(inner.getMinY() < outer.getMinY() - kSlack, "bottom");
    return sides;
}

/// " by W x H points": the size of an overlap.
std::string byPoints(const Rect& both)
{
    char size[48];
    std::snprintf(size, sizeof(size), " by %.0f x %.0f points", static_cast<double>(both.size.width),
                  static_cast<double>(both.size.height));
    return size;
}

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

/// The first `count` characters of UTF-8 `text` on one line.
std::string shortText(const std::string& text, size_t count)
{
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && characters++ == count)
            return out + "...";
        out += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    }
    return out;
}

bool isAncestor(const engine::Node* ancestor, const engine::Node* node)
{
    for (const engine::Node* parent = node->getParent(); parent; parent = parent->getParent())
    {
        if (parent == ancestor)
            return true;
    }
    return false;
}

/// " in X": the game class the node belongs to, for finding it in the code.
std::string whereOf(const engine::Node* node)
{
    for (const engine::Node* parent = node->getParent(); parent; parent = parent->getParent())
    {
        const std::string type = nodeClassName(parent);
        if (type.compare(0, 8, "engine::") != 0)
            return " in " + type;
    }
    return {};
}

std::string buttonName(engine::Node* node)
{
    // A toggle shows its selected item.
    if (auto* toggle = dynamic_cast<engine::MenuItemToggle*>(node))
    {
        if (engine::MenuItem* selected = toggle->getSelectedItem())
            node = selected;
    }
    std::string picture;
    if (auto* item = dynamic_cast<engine::MenuItemSprite*>(node))
        picture = ShownFrames::pictureName(item->getNormalImage());
    else if (auto* button = dynamic_cast<engine::ui::Button*>(node))
        picture = ShownFrames::pictureName(button->getRendererNormal());
    if (picture.empty())
    {
        for (engine::Node* child : node->getChildren())
        {
            if (const auto* label = dynamic_cast<const engine::LabelProtocol*>(child))
                return "button '" + shortText(label->getString(), 16) + "'";
        }
        const std::string type = nodeClassName(node);
        picture = type.substr(type.rfind(':') == std::string::npos ? 0 : type.rfind(':') + 1);
    }
    return "button '" + picture + "'";
}

engine::Color3B multiplied(const engine::Color3B& a, const engine::Color3B& b)
{
    return engine::Color3B(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                           static_cast<uint8_t>(a.b * b.b / 255));
}

std::string colourText(const engine::Color3B& colour)
{
    char text[32];
    std::snprintf(text, sizeof(text), "(%d,%d,%d)", colour.r, colour.g, colour.b);
    return text;
}

int distance(const unsigned char* pixel, const engine::Color3B& colour)
{
    return std::max({std::abs(pixel[0] - colour.r), std::abs(pixel[1] - colour.g), std::abs(pixel[2] - colour.b)});
}

enum class Kind
{
    LABEL,
    BUTTON,
};

struct Shown
{
    engine::Node* node = nullptr;
    Kind kind = Kind::LABEL;
    std::string name;
    /// Whole box and the part inside its clipping, world points.
    Rect box;
    Rect seen;
    int order = 0;
    /// The clipping over it (`clipped` false: none).
    bool clipped = false;
    Rect clip;
    bool scrolling = false;
    std::string clipBy;

    std::string fullName() const { return name + whereOf(node); }
};

/// What a colour layer or a screen-sized picture hides once drawn.
struct Cover
{
    const engine::Node* node;
    Rect box;
    int order;
};

/// A sprite, panel or colour layer as drawn: what it lays over the labels and buttons drawn before it.
struct Picture
{
    engine::Node* node;
    std::string name;
    Rect box;
    int order;

    std::string fullName() const { return name + whereOf(node); }
};

bool insideButton(const engine::Node* node)
{
    for (const engine::Node* parent = node->getParent(); parent; parent = parent->getParent())
    {
        if (dynamic_cast<const engine::MenuItem*>(parent) || dynamic_cast<const engine::ui::Button*>(parent))
            return true;
    }
    return false;
}

/// The box a picture paints: a sprite's quad leaves out the clear margin its frame was trimmed of.
Rect paintedBox(engine::Node* node)
{
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite || sprite->getBatchNode())
        return contentBox(node);
    const engine::V3F_C4B_T2F_Quad& quad = sprite->getQuad();
    float minX = INFINITY;
    float minY = INFINITY;
    float maxX = -INFINITY;
    float maxY = -INFINITY;
    for (const engine::V3F_C4B_T2F& corner : {quad.bl, quad.br, quad.tl, quad.tr})
    {
        minX = std::min(minX, corner.vertices.x);
        minY = std::min(minY, corner.vertices.y);
        maxX = std::max(maxX, corner.vertices.x);
        maxY = std::max(maxY, corner.vertices.y);
    }
    return worldBox(node->getNodeToWorldTransform(), Rect(minX, minY, maxX - minX, maxY - minY));
}

std::string pictureName(const engine::Node* node)
{
    const std::string picture = ShownFrames::pictureName(node);
    if (dynamic_cast<const engine::LayerColor*>(node))
        return "colour layer";
    if (dynamic_cast<const engine::ui::Scale9Sprite*>(node))
        return "panel '" + picture + "'";
    return "sprite '" + picture + "'";
}

struct Clip
{
    bool on = false;
    Rect rect;
    bool scrolling = false;
    std::string by;

    Clip narrowed(const Rect& to, bool isScrolling, const std::string& what) const
    {
        Clip next;
        next.on = true;
        next.rect = on ? common(rect, to) : to;
        next.scrolling = scrolling || isScrolling;
        next.by = what;
        return next;
    }
};

bool isScrolling(engine::Node* node)
{
    if (auto* view = dynamic_cast<engine::ui::ScrollView*>(node))
        return view->isInertiaScrolling() || view->isAutoScrolling() || view->isBouncingBack() || view->isHighlighted();
    if (auto* view = dynamic_cast<engine::extension::ScrollView*>(node))
        return view->isDragging() || view->isTouchMoved();
    return false;
}

/// The clipping `node` sets for its children.
Clip clipFor(engine::Node* node, const Clip& clip)
{
    if (auto* clipper = dynamic_cast<engine::ClippingNode*>(node))
    {
        engine::Node* stencil = clipper->getStencil();
        if (!stencil || clipper->isInverted())
            return clip;
        const engine::Mat4 toWorld = clipper->getNodeToWorldTransform() * stencil->getNodeToParentTransform();
        return clip.narrowed(worldBox(toWorld, Rect(Vec2::ZERO, stencil->getContentSize())), false, "a clipping node");
    }
    if (auto* view = dynamic_cast<engine::extension::ScrollView*>(node))
    {
        if (!view->isClippingToBounds())
            return clip;
        return clip.narrowed(view->getViewRect(), isScrolling(node), "a scroll view");
    }
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(node))
    {
        if (!layout->isClippingEnabled())
            return clip;
        const bool scroll = dynamic_cast<engine::ui::ScrollView*>(node) != nullptr;
        return clip.narrowed(contentBox(node), isScrolling(node), scroll ? "a scroll view" : "a clipping layout");
    }
    return clip;
}

/// Collects the shown labels and buttons and the covers, in drawing order.
class Walker
{
public:
    explicit Walker(const Rect& screen) : m_screen(screen) {}

    void visit(engine::Node* node, const Clip& clip)
    {
        if (!node || !node->isVisible())
            return;
        const Clip inner = clipFor(node, clip);
        // A scroll view lists its inner container's children as its own; they are visited through the container.
        std::vector<engine::Node*> children;
        for (engine::Node* child : node->getChildren())
        {
            if (child->getParent() == node)
                children.push_back(child);
        }
        children = ShownFrames::inDrawingOrder(children);
        std::vector<engine::Node*> protectedChildren;
        if (auto* protectedNode = dynamic_cast<engine::ProtectedNode*>(node))
            protectedChildren = ShownFrames::inDrawingOrder(
                {protectedNode->getProtectedChildren().begin(), protectedNode->getProtectedChildren().end()});
        auto below = [](const engine::Node* child) { return child->getLocalZOrder() < 0; };
        const auto childSplit = std::partition_point(children.begin(), children.end(), below);
        const auto protectedSplit = std::partition_point(protectedChildren.begin(), protectedChildren.end(), below);
        std::for_each(children.begin(), childSplit, [&](engine::Node* child) { visit(child, inner); });
        std::for_each(protectedChildren.begin(), protectedSplit, [&](engine::Node* child) { visit(child, inner); });
        self(node, clip);
        std::for_each(protectedSplit, protectedChildren.end(), [&](engine::Node* child) { visit(child, inner); });
        std::for_each(childSplit, children.end(), [&](engine::Node* child) { visit(child, inner); });
    }

    std::vector<Shown> shown;
    std::vector<Cover> covers;
    std::vector<Picture> pictures;

private:
    void self(engine::Node* node, const Clip& clip)
    {
        const int order = m_order++;
        if (node->getDisplayedOpacity() == 0)
            return;
        Shown item;
        // A toggle's items are parts of the toggle.
        if (dynamic_cast<engine::MenuItemToggle*>(node->getParent()))
            return;
        if (dynamic_cast<engine::MenuItem*>(node) || dynamic_cast<engine::ui::Button*>(node))
        {
            item.kind = Kind::BUTTON;
            item.name = buttonName(node);
            item.box = contentBox(node);
        }
        else if (const auto* text = dynamic_cast<const engine::LabelProtocol*>(node))
        {
            if (blank(text->getString()))
                return;
            item.kind = Kind::LABEL;
            item.name = "label '" + shortText(text->getString(), 16) + "'";
            const auto* label = dynamic_cast<const engine::Label*>(node);
            item.box = label ? worldBox(node->getNodeToWorldTransform(), label->getTextBounds()) : contentBox(node);
        }
        else
        {
            addCover(node, order);
            return;
        }
        item.seen = clip.on ? common(item.box, clip.rect) : item.box;
        // Parked off the screen or scrolled out of view: not shown.
        if (isEmpty(item.box) || isEmpty(item.seen) || isEmpty(common(item.seen, m_screen)))
            return;
        item.node = node;
        item.order = order;
        item.clipped = clip.on;
        item.clip = clip.rect;
        item.scrolling = clip.scrolling;
        item.clipBy = clip.by;
        shown.push_back(item);
    }

    void addCover(engine::Node* node, int order)
    {
        const bool layer = dynamic_cast<engine::LayerColor*>(node) != nullptr;
        const bool picture = dynamic_cast<engine::Sprite*>(node) || dynamic_cast<engine::ui::Scale9Sprite*>(node);
        if (!layer && !picture)
            return;
        // A button's own pictures are checked as the button.
        if (picture && node->getDisplayedOpacity() >= 128 && !insideButton(node))
        {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
            if (!sprite || sprite->getTexture())
                pictures.push_back({node, pictureName(node), paintedBox(node), order});
        }
        else if (layer && node->getDisplayedOpacity() >= 64)
        {
            pictures.push_back({node, pictureName(node), contentBox(node), order});
        }
        Rect box = contentBox(node);
        const float area = box.size.width * box.size.height;
        // A picture hides what it covers when it fills most of the screen (a popup's backdrop) or nearly spans
        // it (a header, a footer, a banner, a side-to-side panel); smaller ones are parts of the layout the
        // check looks at.
        const bool hides =
            layer ? node->getDisplayedOpacity() >= 64
                  : node->getDisplayedOpacity() >= 128 && (area >= 0.5f * m_screen.size.width * m_screen.size.height ||
                                                           box.size.width >= kSpanning * m_screen.size.width);
        if (!hides)
            return;
        // A bar on a screen edge also hides what lies past that edge.
        const float far = 1e6f;
        const float left = box.getMinX() <= m_screen.getMinX() + 1.0f ? -far : box.getMinX();
        const float right = box.getMaxX() >= m_screen.getMaxX() - 1.0f ? far : box.getMaxX();
        const float bottom = box.getMinY() <= m_screen.getMinY() + 1.0f ? -far : box.getMinY();
        const float top = box.getMaxY() >= m_screen.getMaxY() - 1.0f ? far : box.getMaxY();
        box = Rect(left, bottom, right - left, top - bottom);
        covers.push_back({node, box, order});
    }

    Rect m_screen;
    int m_order = 0;
};

/// The part of what `item` shows that nothing drawn after it hides; empty when it is hidden whole. A cover
/// across one end of it takes that end off; one over its middle leaves it whole.
Rect uncovered(const Shown& item, const std::vector<Cover>& covers)
{
    Rect seen = item.seen;
    for (const Cover& cover : covers)
    {
        if (cover.order <= item.order || isAncestor(cover.node, item.node) || isAncestor(item.node, cover.node))
            continue;
        const Rect& over = cover.box;
        const bool acrossX = over.getMinX() <= seen.getMinX() + 0.5f && over.getMaxX() >= seen.getMaxX() - 0.5f;
        const bool acrossY = over.getMinY() <= seen.getMinY() + 0.5f && over.getMaxY() >= seen.getMaxY() - 0.5f;
        float minX = seen.getMinX();
        float maxX = seen.getMaxX();
        float minY = seen.getMinY();
        float maxY = seen.getMaxY();
        if (acrossX && acrossY)
            return Rect();
        if (acrossX && over.getMinY() <= minY && over.getMaxY() > minY)
            minY = over.getMaxY();
        else if (acrossX && over.getMaxY() >= maxY && over.getMinY() < maxY)
            maxY = over.getMinY();
        else if (acrossY && over.getMinX() <= minX && over.getMaxX() > minX)
            minX = over.getMaxX();
        else if (acrossY && over.getMaxX() >= maxX && over.getMinX() < maxX)
            maxX = over.getMinX();
        seen = Rect(minX, minY, maxX - minX, maxY - minY);
        if (isEmpty(seen))
            return Rect();
    }
    return seen;
}

/// The colours a bitmap font's page draws its glyphs in. A glyph whose rim (its opaque pixels next to clear ones)
/// is mostly one colour and whose inside holds other colours has that rim baked in as an outline; the fill is
/// the mean of the rest (a gradient reads as its middle). `palette` holds every colour the glyphs show, so that
/// the frame's glyph pixels are not taken for their background.
struct PageInks
{
    bool known = false;
    bool outlined = false;
    engine::Color3B fill;
    engine::Color3B edge;
    std::vector<engine::Color3B> palette;
};

/// Sums of pixels of one colour cell (4 bits a channel).
struct Tally
{
    long count = 0;
    long sums[3] = {0, 0, 0};

    void add(const unsigned char* rgb)
    {
        ++count;
        for (int c = 0; c < 3; ++c)
            sums[c] += rgb[c];
    }
    engine::Color3B mean() const
    {
        return engine::Color3B(static_cast<uint8_t>(sums[0] / count), static_cast<uint8_t>(sums[1] / count),
                               static_cast<uint8_t>(sums[2] / count));
    }
};

int cellOf(const unsigned char* rgb)
{
    return (rgb[0] >> 4) << 8 | (rgb[1] >> 4) << 4 | rgb[2] >> 4;
}

PageInks readPage(const engine::Image& image)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const unsigned char* data = image.getData();
    if (image.getRenderFormat() != engine::Texture2D::PixelFormat::RGBA8888 || width <= 0 || height <= 0 ||
        image.getDataLen() < static_cast<ssize_t>(width) * height * 4)
        return {};
    // Only the glyphs' solid pixels show their colours; anti-aliased rims blend into what lies under them.
    auto solid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && data[(static_cast<size_t>(y) * width + x) * 4 + 3] >= 224;
    };
    auto colourAt = [&](int x, int y, unsigned char* rgb)
    {
        const unsigned char* pixel = data + (static_cast<size_t>(y) * width + x) * 4;
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<unsigned char>(image.hasPremultipliedAlpha() ? std::min(255, pixel[c] * 255 / pixel[3])
                                                                              : pixel[c]);
    };
    std::map<int, Tally> all;
    std::map<int, Tally> rim;
    long solidCount = 0;
    long rimCount = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            if (!solid(x, y))
                continue;
            unsigned char rgb[3];
            colourAt(x, y, rgb);
            all[cellOf(rgb)].add(rgb);
            ++solidCount;
            if (!solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1))
            {
                rim[cellOf(rgb)].add(rgb);
                ++rimCount;
            }
        }
    }
    if (solidCount == 0)
        return {};
    PageInks inks;
    inks.known = true;
    const auto byCount = [](const auto& a, const auto& b) { return a.second.count < b.second.count; };
    const engine::Color3B edge = std::max_element(rim.begin(), rim.end(), byCount)->second.mean();
    auto near = [](const engine::Color3B& a, const engine::Color3B& b) {
        return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= kInkDistance;
    };
    Tally inside;
    Tally whole;
    long rimNear = 0;
    for (const auto& cell : rim)
        rimNear += near(cell.second.mean(), edge) ? cell.second.count : 0;
    for (const auto& cell : all)
    {
        const Tally& tally = cell.second;
        for (int c = 0; c < 3; ++c)
            whole.sums[c] += tally.sums[c];
        whole.count += tally.count;
        if (!near(tally.mean(), edge))
        {
            for (int c = 0; c < 3; ++c)
                inside.sums[c] += tally.sums[c];
            inside.count += tally.count;
        }
        if (tally.count * 200 >= solidCount)
            inks.palette.push_back(tally.mean());
    }
    // An outline: a rim of one colour around a tenth or more of other colours.
    inks.outlined = rimNear * 5 >= rimCount * 3 && inside.count * 10 >= solidCount;
    inks.fill = inks.outlined ? inside.mean() : whole.mean();
    inks.edge = inks.outlined ? edge : inks.fill;
    return inks;
}

PageInks pageInks(const std::string& fntFile)
{
    // Each page is read once a run: plays show the same few number fonts on every screen.
    static std::map<std::string, PageInks> read;
    const auto found = read.find(fntFile);
    if (found != read.end())
        return found->second;
    PageInks inks;
    engine::BMFontConfiguration* config = engine::BMFontConfiguration::load(fntFile);
    auto image = engine::RefPtr<engine::Image>::adopt(new engine::Image());
    if (config && !config->getAtlasName().empty() && image->initWithImageFile(config->getAtlasName()))
        inks = readPage(*image);
    read[fntFile] = inks;
    return inks;
}

/// The colours a label's glyphs put into the frame: each one, give or take `reach` in every channel.
struct Inks
{
    std::vector<engine::Color3B> colours;
    int reach = kInkDistance;

    bool has(const engine::Color3B& colour) const
    {
        const unsigned char channels[3] = {colour.r, colour.g, colour.b};
        return std::any_of(colours.begin(), colours.end(),
                           [&](const engine::Color3B& ink) { return distance(channels, ink) <= reach; });
    }

    /// Whether `colour` lies between an ink colour and `ground`, well inside: the two mixed at a glyph's soft edge.
    bool blends(const engine::Color3B& colour, const engine::Color3B& ground) const
    {
        return std::any_of(colours.begin(), colours.end(),
                           [&](const engine::Color3B& ink) { return between(colour, ink, ground); });
    }

    /// Whether `colour` lies well inside the mix of `a` and `b`.
    static bool between(const engine::Color3B& colour, const engine::Color3B& a, const engine::Color3B& b)
    {
        const unsigned char channels[3] = {colour.r, colour.g, colour.b};
        const float span[3] = {static_cast<float>(b.r - a.r), static_cast<float>(b.g - a.g),
                               static_cast<float>(b.b - a.b)};
        const float along[3] = {static_cast<float>(colour.r - a.r), static_cast<float>(colour.g - a.g),
                                static_cast<float>(colour.b - a.b)};
        const float length = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
        if (length <= 0.0f)
            return false;
        const float t = (along[0] * span[0] + along[1] * span[1] + along[2] * span[2]) / length;
        if (t < 0.1f || t > 0.9f)
            return false;
        const engine::Color3B mixed(static_cast<uint8_t>(a.r + t * span[0]), static_cast<uint8_t>(a.g + t * span[1]),
                                    static_cast<uint8_t>(a.b + t * span[2]));
        return distance(channels, mixed) <= kInkDistance;
    }
};

/// The colours a label draws itself in: its inks and, when outlined, the mix of its fill and outline where the
/// two meet.
struct Text
{
    Inks inks;
    engine::Color3B fill;
    engine::Color3B outline;
    bool outlined = false;

    bool has(const engine::Color3B& colour) const
    {
        return inks.has(colour) || (outlined && Inks::between(colour, fill, outline));
    }
};

class Checker
{
public:
    Checker(const LayoutCheck::Frame& frame, std::string screen, const Rect& visible)
        : m_frame(frame), m_screen(std::move(screen)), m_visible(visible)
    {
    }

    std::vector<std::string> run(const std::vector<Shown>& shown, const std::vector<Picture>& pictures)
    {
        for (const Shown& item : shown)
        {
            const std::string off = sidesPast(m_visible, item.seen);
            if (!off.empty())
                m_problems.push_back(item.fullName() + " lies past the screen's " + off + " edge");
            if (item.kind == Kind::LABEL)
            {
                checkCut(item);
                checkContrast(item);
            }
        }
        for (size_t i = 0; i < shown.size(); ++i)
        {
            for (size_t j = i + 1; j < shown.size(); ++j)
                checkOverlap(shown[i], shown[j]);
            for (const Picture& picture : pictures)
                checkDrawnOver(shown[i], picture);
        }
        return m_problems;
    }

private:
    void checkCut(const Shown& item)
    {
        if (!item.clipped || item.scrolling)
            return;
        // A cut edge counts where it shows: not where a bar drawn later hides it.
        const bool wide = item.box.size.width > item.clip.size.width;
        std::string sides;
        auto add = [&sides](bool cut, const char* side)
        {
            if (cut)
                sides += (sides.empty() ? "" : ", ") + std::string(side);
        };
        // A line wider than its window slides through it (a ticker): only its top and bottom count.
        add(!wide && item.box.getMinX() < item.clip.getMinX() - kSlack &&
                item.seen.getMinX() <= item.clip.getMinX() + kSlack,
            "left");
        add(!wide && item.box.getMaxX() > item.clip.getMaxX() + kSlack &&
                item.seen.getMaxX() >= item.clip.getMaxX() - kSlack,
            "right");
        add(item.box.getMaxY() > item.clip.getMaxY() + kSlack && item.seen.getMaxY() >= item.clip.getMaxY() - kSlack,
            "top");
        add(item.box.getMinY() < item.clip.getMinY() - kSlack && item.seen.getMinY() <= item.clip.getMinY() + kSlack,
            "bottom");
        if (!sides.empty())
            m_problems.push_back(item.fullName() + " has its glyphs cut by " + item.clipBy + " (" + sides + ")");
    }

    void checkOverlap(const Shown& a, const Shown& b)
    {
        checkPair(a.node, a.name, a.fullName(), a.seen, b, " overlaps ");
    }

    /// A picture drawn after a label or button hides the part it covers, unless it belongs to it (a button's own
    /// icon) or holds it (its plate).
    void checkDrawnOver(const Shown& item, const Picture& picture)
    {
        if (picture.order > item.order)
            checkPair(picture.node, picture.name, picture.fullName(), picture.box, item, " is drawn over ");
    }

    /// Reports `node` (box `box`) laid on `under` unless one holds the other, they share no more than the slack,
    /// or the screen lists the pair.
    void checkPair(const engine::Node* node, const std::string& name, const std::string& fullName, const Rect& box,
                   const Shown& under, const char* how)
    {
        if (isAncestor(node, under.node) || isAncestor(under.node, node))
            return;
        const Rect both = common(box, under.seen);
        if (both.size.width <= kSlack || both.size.height <= kSlack)
            return;
        if (IntendedOverlaps::allows(m_screen, name, under.name))
            return;
        m_problems.push_back(fullName + how + under.fullName() + byPoints(both));
    }

    void checkContrast(const Shown& item)
    {
        const auto* label = dynamic_cast<const engine::Label*>(item.node);
        if (!label || m_frame.pixels.empty() || !m_frame.toPixels || item.node->getDisplayedOpacity() < 255)
            return;
        const engine::Label::LabelType type = label->getLabelType();
        engine::Color3B fill;
        engine::Color3B outline;
        bool outlined = false;
        Inks inks;
        if (type == engine::Label::LabelType::BMFONT)
        {
            const PageInks page = pageInks(label->getBMFontFilePath());
            if (!page.known)
                return;
            fill = multiplied(page.fill, label->getDisplayedColor());
            outline = multiplied(page.edge, label->getDisplayedColor());
            outlined = page.outlined;
            // The page's colours are known one by one: a closer match tells glyph from background.
            inks.reach = kInkDistance / 2;
            for (const engine::Color3B& colour : page.palette)
                inks.colours.push_back(multiplied(colour, label->getDisplayedColor()));
        }
        else if (type == engine::Label::LabelType::TTF || type == engine::Label::LabelType::STRING_TEXTURE)
        {
            const engine::Color4B text = label->getTextColor();
            fill = multiplied(engine::Color3B(text.r, text.g, text.b), label->getDisplayedColor());
            outlined = label->getLabelEffectType() == engine::LabelEffect::OUTLINE;
            const engine::Color4F& effect = label->getEffectColor();
            outline = engine::Color3B(static_cast<uint8_t>(effect.r * 255.0f), static_cast<uint8_t>(effect.g * 255.0f),
                                      static_cast<uint8_t>(effect.b * 255.0f));
        }
        else
        {
            return;
        }
        inks.colours.push_back(fill);
        if (outlined)
            inks.colours.push_back(outline);

        const Rect area = common(item.seen, m_visible);
        const Vec2 topLeft = m_frame.toPixels(Vec2(area.getMinX(), area.getMaxY()));
        const Vec2 bottomRight = m_frame.toPixels(Vec2(area.getMaxX(), area.getMinY()));
        const int x0 = std::max(0, static_cast<int>(std::floor(topLeft.x)));
        const int x1 = std::min(m_frame.width, static_cast<int>(std::ceil(bottomRight.x)));
        const int y0 = std::max(0, static_cast<int>(std::floor(topLeft.y)));
        const int y1 = std::min(m_frame.height, static_cast<int>(std::ceil(bottomRight.y)));
        if (x1 <= x0 || y1 <= y0 ||
            m_frame.pixels.size() < static_cast<size_t>(m_frame.width) * static_cast<size_t>(m_frame.height) * 4)
            return;
        engine::Color3B clear;
        engine::Color3B under = background(x0, x1, y0, y1, Text{inks, fill, outline, outlined}, clear);
        // The text reads when its fill or its outline stands out.
        auto ratioOn = [&](const engine::Color3B& colour)
        {
            const float fillRatio = LayoutCheck::contrastRatio(fill, colour);
            const float outlineRatio = outlined ? LayoutCheck::contrastRatio(outline, colour) : 0.0f;
            return std::max(fillRatio, outlineRatio);
        };
        float ratio = ratioOn(under);
        if (ratio < LayoutCheck::kLeastContrast && inks.blends(under, clear))
        {
            // What was taken for the background is the ink's soft edge over it: the colour clear of the ink is.
            under = clear;
            ratio = ratioOn(under);
        }
        if (ratio >= LayoutCheck::kLeastContrast)
            return;
        char figures[128];
        std::snprintf(figures, sizeof(figures), " is hard to read: text %s%s%s on %s, contrast %.1f",
                      colourText(fill).c_str(), outlined ? " outlined " : "",
                      outlined ? colourText(outline).c_str() : "", colourText(under).c_str(),
                      static_cast<double>(ratio));
        m_problems.push_back(item.fullName() + figures);
    }

    /// The colour under a text box (frame pixels [x0, x1) x [y0, y1), rows from the top): the most common colour
    /// there, unless that is the text's own (an ink, or its fill and outline mixed) and the other colours cover a
    /// fifth of the box: then the most common of those (bold or outlined glyphs outweigh their background, and a
    /// shaded plate spreads over several colours). `clear` is the most common colour of the pixels clear of the
    /// ink (the returned colour when under a tenth of the box is).
    engine::Color3B background(int x0, int x1, int y0, int y1, const Text& text, engine::Color3B& clear)
    {
        // 4 bits a channel; a few thousand samples measure well enough.
        std::vector<Tally>& tallies = m_tallies;
        tallies.assign(4096, Tally());
        std::vector<Tally>& clearTallies = m_clearTallies;
        clearTallies.assign(4096, Tally());
        const int step = std::max(1, static_cast<int>(std::sqrt((x1 - x0) * (y1 - y0) / 4096.0)));
        // Pixels next to the ink blend into it (a soft outline's edge): only those farther off show the background.
        const float perPoint = std::abs(m_frame.toPixels(Vec2(1.0f, 0.0f)).x - m_frame.toPixels(Vec2::ZERO).x);
        const int reach = 1 + static_cast<int>(std::ceil(perPoint));
        long samples = 0;
        long clearSamples = 0;
        for (int y = y0; y < y1; y += step)
        {
            for (int x = x0; x < x1; x += step)
            {
                const unsigned char* pixel = pixelAt(x, y);
                tallies[static_cast<size_t>(cellOf(pixel))].add(pixel);
                ++samples;
                if (!nearInk(x, y, reach, text.inks))
                {
                    clearTallies[static_cast<size_t>(cellOf(pixel))].add(pixel);
                    ++clearSamples;
                }
            }
        }
        const Tally* top = nullptr;
        const Tally* topOther = nullptr;
        long others = 0;
        for (const Tally& tally : tallies)
        {
            if (tally.count == 0)
                continue;
            if (!top || tally.count > top->count)
                top = &tally;
            if (text.has(tally.mean()))
                continue;
            others += tally.count;
            if (!topOther || tally.count > topOther->count)
                topOther = &tally;
        }
        engine::Color3B under = text.inks.colours.front();
        if (top)
            under = text.has(top->mean()) && topOther && others * 5 >= samples ? topOther->mean() : top->mean();
        const auto byCount = [](const Tally& a, const Tally& b) { return a.count < b.count; };
        clear = clearSamples > 0 && clearSamples * 10 >= samples
                    ? std::max_element(clearTallies.begin(), clearTallies.end(), byCount)->mean()
                    : under;
        return under;
    }

    /// Frame pixel (x, y), rows from the top.
    const unsigned char* pixelAt(int x, int y) const
    {
        const size_t row = static_cast<size_t>(m_frame.height - 1 - y) * static_cast<size_t>(m_frame.width);
        return m_frame.pixels.data() + (row + static_cast<size_t>(x)) * 4;
    }

    bool nearInk(int x, int y, int reach, const Inks& inks) const
    {
        for (int ny = std::max(0, y - reach); ny <= std::min(m_frame.height - 1, y + reach); ++ny)
        {
            for (int nx = std::max(0, x - reach); nx <= std::min(m_frame.width - 1, x + reach); ++nx)
            {
                const unsigned char* pixel = pixelAt(nx, ny);
                if (inks.has(engine::Color3B(pixel[0], pixel[1], pixel[2])))
                    return true;
            }
        }
        return false;
    }

    const LayoutCheck::Frame& m_frame;
    std::string m_screen;
    Rect m_visible;
    std::vector<std::string> m_problems;
    std::vector<Tally> m_tallies;
    std::vector<Tally> m_clearTallies;
};

float luminance(const engine::Color3B& colour)
{
    auto channel = [](uint8_t value)
    {
        const float c = static_cast<float>(value) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(colour.r) + 0.7152f * channel(colour.g) + 0.0722f * channel(colour.b);
}

} // namespace

std::vector<std::string> LayoutCheck::run(const std::vector<engine::Node*>& roots, const Frame& frame,
                                          const std::string& screen)
{
    engine::Director* director = engine::Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    const Rect visible(origin.x, origin.y, size.width, size.height);

    Walker walker(visible);
    for (engine::Node* root : roots)
        walker.visit(root, Clip());
    std::vector<Shown> shown;
    for (Shown item : walker.shown)
    {
        item.seen = uncovered(item, walker.covers);
        if (!isEmpty(item.seen))
            shown.push_back(item);
    }
    return Checker(frame, screen, visible).run(shown, walker.pictures);
}

std::vector<std::string> LayoutCheck::runOnStage(const Frame& frame)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene || dynamic_cast<engine::TransitionScene*>(scene))
        return {};
    return run({scene, director->getNotificationNode()}, frame, runningScreenName());
}

float LayoutCheck::contrastRatio(const engine::Color3B& a, const engine::Color3B& b)
{
    const float first = luminance(a);
    const float second = luminance(b);
    return (std::max(first, second) + 0.05f) / (std::min(first, second) + 0.05f);
}
