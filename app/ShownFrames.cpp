/*
 * Finds the pictures drawn on screen and looks them up by name. collect walks each root with a
 * Collector in drawing order, appending every visible, not fully transparent sprite or nine-slice
 * sprite whose centre lies on the visible screen, then reverses the list so the topmost picture
 * comes first. pictureName and spriteName name a node by its cached frame or its texture's file.
 * matches and find then pick the nth entry a pattern names, and list what was shown when none
 * fits.
 */
#include "app/ShownFrames.h"

#include "engine/renderer/SpriteFrameCache.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>
#include <set>

namespace
{

// Returns empty for null, and for a sprite whose frame has no cached name when there is no texture
// cache or no texture. Otherwise it returns the frame name, else the texture file name after its
// last slash, e.g. "ui/start.png" gives "start.png".
std::string spriteName(const engine::Sprite* sprite)
{
    if (!sprite)
        return {};
    // A sprite made from a file gets a new frame here, which no cache holds.
    const std::string name = engine::SpriteFrameCache::getInstance()->getNameOfSpriteFrame(sprite->getSpriteFrame());
    if (!name.empty())
        return name;
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    if (!textures || !sprite->getTexture())
        return {};
    const std::string path = textures->getTextureFilePath(sprite->getTexture());
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Collector
{
public:
    // The visible screen rectangle is taken once, when the collector is built, and used for every
    // node it visits.
    explicit Collector(std::vector<ShownFrames::Shown>& out) : m_out(out)
    {
        engine::Director* director = engine::Director::getInstance();
        const engine::Vec2 origin = director->getVisibleOrigin();
        const engine::Size size = director->getVisibleSize();
        m_screen = engine::Rect(origin.x, origin.y, size.width, size.height);
    }

    /// Drawing order: children below zero, protected children below zero,
    /// the node, then the rest the same way.
    void visit(engine::Node* node)
    {
        // An invisible node hides its whole subtree, so none of its descendants are visited
        // either.
        if (!node || !node->isVisible())
            return;
        // A copy, because inDrawingOrder sorts its own copy and the node's child list stays
        // untouched.
        std::vector<engine::Node*> children(node->getChildren().begin(), node->getChildren().end());
        children = ShownFrames::inDrawingOrder(children);
        std::vector<engine::Node*> protectedChildren;
        if (auto* protectedNode = dynamic_cast<engine::ProtectedNode*>(node))
            protectedChildren = ShownFrames::inDrawingOrder(std::vector<engine::Node*>(
                protectedNode->getProtectedChildren().begin(), protectedNode->getProtectedChildren().end()));
        auto below = [](const engine::Node* child) { return child->getLocalZOrder() < 0; };
        // Both lists are sorted by z, so partition_point finds the first child with z 0 or more; z
        // values -2, -1, 0, 3 split before the 0.
        const auto childSplit = std::partition_point(children.begin(), children.end(), below);
        const auto protectedSplit = std::partition_point(protectedChildren.begin(), protectedChildren.end(), below);
        std::for_each(children.begin(), childSplit, [this](engine::Node* child) { visit(child); });
        std::for_each(protectedChildren.begin(), protectedSplit, [this](engine::Node* child) { visit(child); });
        // The list grows in drawing order, so later entries are drawn over earlier ones; collect
        // reverses it afterwards.
        self(node);
        std::for_each(protectedSplit, protectedChildren.end(), [this](engine::Node* child) { visit(child); });
        std::for_each(childSplit, children.end(), [this](engine::Node* child) { visit(child); });
    }

private:
    // Adds the node only if it is not fully transparent, has a picture name, and the world-space
    // centre of its content lies in the screen rectangle. A sprite only partly on screen, with its
    // centre off it, is left out.
    void self(engine::Node* node)
    {
        if (node->getDisplayedOpacity() == 0)
            return;
        const std::string name = ShownFrames::pictureName(node);
        if (name.empty())
            return;
        const engine::Size& size = node->getContentSize();
        // The content box's centre, e.g. local (50, 20) for a 100x40 node, converted to world
        // space.
        const engine::Vec2 center = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        if (!m_screen.containsPoint(center))
            return;
        m_out.push_back({name, node, center});
    }

    // Owned by the caller of collect; the collector only appends to it.
    std::vector<ShownFrames::Shown>& m_out;
    engine::Rect m_screen;
};

} // namespace

std::vector<ShownFrames::Shown> ShownFrames::collect(const std::vector<engine::Node*>& roots)
{
    std::vector<Shown> shown;
    Collector collector(shown);
    for (engine::Node* root : roots)
        collector.visit(root);
    // Reversed so index 0 is the last drawn, i.e. the topmost, which find counts as nth 1.
    std::reverse(shown.begin(), shown.end());
    return shown;
}

std::vector<ShownFrames::Shown> ShownFrames::collectOnStage()
{
    engine::Director* director = engine::Director::getInstance();
    // Scene first and notification node second, so after the reversal notifications come before
    // the scene. visit skips a null root.
    return collect({static_cast<engine::Node*>(director->getRunningScene()), director->getNotificationNode()});
}

std::vector<engine::Node*> ShownFrames::inDrawingOrder(const std::vector<engine::Node*>& nodes)
{
    // stable_sort keeps nodes of equal z in the order given.
    std::vector<engine::Node*> sorted = nodes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const engine::Node* a, const engine::Node* b)
                     { return a->getLocalZOrder() < b->getLocalZOrder(); });
    return sorted;
}

std::string ShownFrames::pictureName(const engine::Node* node)
{
    // Checked before the plain sprite case: a nine-slice sprite is named after its inner image
    // sprite.
    if (const auto* nine = dynamic_cast<const engine::ui::Scale9Sprite*>(node))
        return spriteName(nine->getImageSprite());
    return spriteName(dynamic_cast<const engine::Sprite*>(node));
}

bool ShownFrames::matches(const std::string& pattern, const std::string& name)
{
    // With pattern "btn_*" the first 4 characters are compared, so "btn_start" matches and "bt"
    // does not. A lone "*" matches every name.
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return name == pattern;
}

const ShownFrames::Shown* ShownFrames::find(const std::vector<Shown>& shown, const std::string& pattern, int nth,
                                            std::string& got)
{
    int seen = 0;
    for (const Shown& entry : shown)
    {
        // seen counts matches only, and the first match makes it 1, so an nth below 1 never
        // returns an entry.
        if (matches(pattern, entry.name) && ++seen == nth)
            return &entry;
    }
    // On no result, got lists distinct names, topmost first, and ends with ", ..." once it passes
    // 600 characters, which keeps the message bounded.
    std::set<std::string> listed;
    got.clear();
    for (const Shown& entry : shown)
    {
        if (!listed.insert(entry.name).second)
            continue;
        if (got.size() > 600)
        {
            got += ", ...";
            break;
        }
        got += (got.empty() ? "" : ", ") + entry.name;
    }
    if (got.empty())
        got = "no picture shown";
    else if (seen > 0)
        got = std::to_string(seen) + " match(es) among " + got;
    return nullptr;
}
