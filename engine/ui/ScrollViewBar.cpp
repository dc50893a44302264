/*
 * Draws one scroll bar as three sprites: two rounded caps and a stretchable body, built from
 * embedded images that are decoded once into the texture cache under fixed keys. The bar is laid
 * out vertically, and a horizontal bar is the same layout rotated 90 degrees, so onScrolled
 * computes one length and one position along the axis. Its owning ScrollView calls onScrolled to
 * resize and place the bar from the inner container's size and position. The touch calls pause the
 * auto-hide countdown, and update fades the opacity as that countdown runs out.
 */
#include "engine/ui/ScrollViewBar.h"

#include "engine/core/Create.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewBarImages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine::ui
{

namespace
{

// The texture of an embedded image, decoded once into the texture cache.
Texture2D* embeddedTexture(const char* base64, const char* key)
{
    // Without a cache there is nowhere to keep the decoded texture, so the caller gets null and
    // init fails.
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache)
        return nullptr;
    // Later bars find the texture under the same key, so the base64 string is decoded only for the
    // first bar.
    if (Texture2D* texture = cache->getTextureForKey(key))
        return texture;
    unsigned char* bytes = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64),
                                    static_cast<unsigned int>(std::strlen(base64)), &bytes);
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    const bool decoded = image && bytes && length > 0 && image->initWithImageData(bytes, length);
    // Freed before the success check, so the decoded buffer is released on both the failure and
    // the success path.
    std::free(bytes);
    if (!decoded)
    {
        logError("ScrollViewBar: embedded image %s does not decode", key);
        return nullptr;
    }
    return cache->addImage(image.get(), key);
}

} // namespace

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, Direction direction)
{
    auto* bar = new (std::nothrow) ScrollViewBar(parent, direction);
    return finishCreate(bar, bar && bar->init());
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, Direction direction) : m_parent(parent), m_direction(direction)
{
    // Cascading lets setColor and setShownOpacity on the bar reach all three sprites.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

ScrollViewBar::~ScrollViewBar() = default;

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init())
        return false;
    Texture2D* cap = embeddedTexture(kScrollViewBarCapBase64, "__engine_scroll_bar_cap");
    Texture2D* line = embeddedTexture(kScrollViewBarBodyBase64, "__engine_scroll_bar_body");
    if (!cap || !line)
        return false;

    m_upperHalfCircle = Sprite::createWithTexture(cap);
    m_lowerHalfCircle = Sprite::createWithTexture(cap);
    m_body = Sprite::createWithTexture(line);
    if (!m_upperHalfCircle || !m_lowerHalfCircle || !m_body)
        return false;
    // With a bottom-centre anchor each sprite grows upward from its position, and the upper cap is
    // later placed at the body's top.
    m_upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(m_upperHalfCircle);
    // The flip makes the lower cap point downward from the bar's origin.
    m_lowerHalfCircle->setScaleY(-1.0f);
    m_lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(m_lowerHalfCircle);
    m_body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(m_body);

    setColor(Color3B(52, 65, 87));
    if (m_direction == Direction::HORIZONTAL)
        setRotation(90.0f);
    // A bar that hides itself starts invisible and only shows once onScrolled runs.
    if (m_autoHideEnabled)
        setShownOpacity(0);
    return true;
}

void ScrollViewBar::onEnter()
{
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::setShownOpacity(uint8_t opacity)
{
    // m_opacity is not changed here, so it stays the full level that update fades from and
    // onScrolled restores.
    ProtectedNode::setOpacity(opacity);
}

void ScrollViewBar::setPositionFromCorner(const Vec2& positionFromCorner)
{
    // For a vertical bar x is the gap from the side and y the margin at each end; for a horizontal
    // bar the roles swap. For example, a horizontal bar at (10, 4) gets 10 for length and 4 for
    // the side.
    if (m_direction == Direction::VERTICAL)
    {
        m_marginFromBoundary = positionFromCorner.x;
        m_marginForLength = positionFromCorner.y;
    }
    else
    {
        m_marginForLength = positionFromCorner.x;
        m_marginFromBoundary = positionFromCorner.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    if (m_direction == Direction::VERTICAL)
        return Vec2(m_marginFromBoundary, m_marginForLength);
    return Vec2(m_marginForLength, m_marginFromBoundary);
}

void ScrollViewBar::setWidth(float width)
{
    const float bodyWidth = m_body->getContentSize().width;
    // Example: a target width of 8 over a body 4 wide gives a scale of 2. A zero-width body gives
    // 0, which hides the bar instead of dividing by zero.
    const float scale = bodyWidth > 0.0f ? width / bodyWidth : 0.0f;
    m_body->setScaleX(scale);
    m_upperHalfCircle->setScale(scale);
    // setScale overwrites the -1 Y scale from init, so the lower cap needs a negative scale to
    // stay flipped.
    m_lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const
{
    return m_body->getBoundingBox().size.width;
}

float ScrollViewBar::getLength() const
{
    return m_body->getScaleY() * m_body->getContentSize().height;
}

void ScrollViewBar::setAutoHideEnabled(bool enabled)
{
    m_autoHideEnabled = enabled;
    // Called with either value, this restores full opacity, so turning auto-hide off also undoes
    // any fade in progress.
    setShownOpacity(m_opacity);
}

void ScrollViewBar::update(float dt)
{
    // The countdown stops while a touch is held and once it reaches zero, so a hidden bar stays
    // hidden until the next scroll.
    if (!m_autoHideEnabled || m_autoHideRemainingTime <= 0.0f || m_touching)
        return;
    m_autoHideRemainingTime -= dt;
    if (m_autoHideRemainingTime <= m_autoHideTime)
    {
        m_autoHideRemainingTime = std::max(m_autoHideRemainingTime, 0.0f);
        const float fraction = m_autoHideTime > 0.0f ? m_autoHideRemainingTime / m_autoHideTime : 0.0f;
        // Opacity falls linearly with the remaining time: with m_opacity 100, an auto-hide time of
        // 0.2 and 0.05 left, the bar shows 25.
        setShownOpacity(static_cast<uint8_t>(m_opacity * fraction));
    }
}

void ScrollViewBar::onTouchBegan()
{
    if (!m_autoHideEnabled)
        return;
    m_touching = true;
}

void ScrollViewBar::onTouchEnded()
{
    if (!m_autoHideEnabled)
        return;
    m_touching = false;
    // An expired timer is left at zero, so lifting the finger does not bring back a bar that has
    // already faded.
    if (m_autoHideRemainingTime <= 0.0f)
        return;
    m_autoHideRemainingTime = m_autoHideTime;
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (m_autoHideEnabled)
    {
        m_autoHideRemainingTime = m_autoHideTime;
        setShownOpacity(m_opacity);
    }
    Layout* inner = m_parent->getInnerContainer();
    const Size& viewSize = m_parent->getContentSize();
    const bool vertical = m_direction == Direction::VERTICAL;
    const float innerLength = vertical ? inner->getContentSize().height : inner->getContentSize().width;
    const float viewLength = vertical ? viewSize.height : viewSize.width;
    const float outside = std::fabs(vertical ? outOfBoundary.y : outOfBoundary.x);
    const float position = -(vertical ? inner->getPosition().y : inner->getPosition().x);

    // Shrinks quickly while the content overshoots; an empty view has no bar.
    const float denominator = innerLength + (outside != 0.0f ? 20.0f * outside : 0.0f);
    // Example: inner 1000, view 500, margin 10 and no overshoot gives 500/1000 × 480 = 240. An
    // overshoot of 10 raises the denominator to 1200, giving 200.
    const float length =
        denominator > 0.0f ? viewLength / denominator * std::fabs(viewLength - 2.0f * m_marginForLength) : 0.0f;
    const float travel = innerLength - viewLength + outside;
    // Continuing the example, an inner position of -250 gives 250 / 500 = 0.5. The clamp keeps the
    // bar inside the track while the content overshoots.
    const float ratio = travel != 0.0f ? std::clamp(position / travel, 0.0f, 1.0f) : 0.0f;
    // Gives (500 − 240 − 20) × 0.5 + 10 = 130, so the bar sits at the bottom margin when the ratio
    // is 0 and touches the top margin when it is 1.
    const float along = (viewLength - length - 2.0f * m_marginForLength) * ratio + m_marginForLength;
    if (vertical)
        setPosition(Vec2(viewSize.width - m_marginFromBoundary, along));
    else
        setPosition(Vec2(along, m_marginFromBoundary));

    const float bodyHeight = m_body->getContentSize().height;
    m_body->setScaleY(bodyHeight > 0.0f ? length / bodyHeight : 0.0f);
    // The upper cap is moved to the end of the stretched body so the rounded ends stay joined at
    // any length.
    m_upperHalfCircle->setPositionY(m_body->getPositionY() + length);
}

} // namespace engine::ui
