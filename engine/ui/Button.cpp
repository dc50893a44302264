/*
 * Implements a button widget with three Scale9Sprite renderers (normal, pressed, disabled) as
 * protected children, plus a title Label created on first use. Loading an image records its
 * texture size and marks that renderer's adapt flag dirty. adaptRenderers later fits each dirty
 * renderer to the content size, by plain scale or, with nine-slice on, by preferred size, and
 * caches the scales the press looks return to. The press-state handlers swap visibility and scale
 * between the looks, zooming by m_zoomScale when pressed. m_type records whether the title uses a
 * system, TTF or bitmap font, so size and name changes reach the matching Label setter.
 */
#include "engine/ui/Button.h"

#include "engine/core/Create.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/renderer/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/actions/ScaleTo.h"
#include "engine/text/Label.h"
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace engine::ui
{

namespace
{

// The renderers sit below the title (z -2 under -1).
constexpr int kRendererZ = -2;
constexpr int kTitleZ = -1;
constexpr int kRendererTag = -1;
constexpr float kZoomActionTime = 0.05f;

// Insets wider or taller than the texture are dropped along that axis.
Rect clampCapInsets(const Rect& capInsets, const Size& textureSize)
{
    Rect insets = capInsets;
    if (textureSize.width < insets.size.width)
    {
        insets.origin.x = 0.0f;
        insets.size.width = 0.0f;
    }
    if (textureSize.height < insets.size.height)
    {
        insets.origin.y = 0.0f;
        insets.size.height = 0.0f;
    }
    return insets;
}

std::string lowerCase(std::string text)
{
    // The unsigned char parameter keeps std::tolower from receiving negative values for bytes
    // above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

Button* Button::create()
{
    // nothrow new yields null on failure, and init runs only on an object that exists.
    auto* button = new (std::nothrow) Button();
    return finishCreate(button, button && button->init());
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType)
{
    auto* button = new (std::nothrow) Button();
    return finishCreate(button, button && button->init(normalImage, selectedImage, disableImage, texType));
}

Ref* Button::createForFactory()
{
    return create();
}

Button::Button()
{
    // Buttons take touches from construction.
    setTouchEnabled(true);
}

Button::~Button() = default;

bool Button::init()
{
    return Widget::init();
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType)
{
    // Textures load only after the base init succeeds.
    if (!Widget::init())
        return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

std::string Button::getDescription() const
{
    return "Button";
}

// All three renderers start with nine-slice off and share tag -1.
void Button::initRenderer()
{
    Widget::initRenderer();
    m_buttonNormalRenderer = Scale9Sprite::create();
    m_buttonClickedRenderer = Scale9Sprite::create();
    m_buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {m_buttonNormalRenderer, m_buttonClickedRenderer, m_buttonDisabledRenderer})
    {
        renderer->setScale9Enabled(false);
        addProtectedChild(renderer, kRendererZ, kRendererTag);
    }
}

// ---- Loading ----

bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType, const char* look)
{
    bool loaded = false;
    switch (texType)
    {
    case TextureResType::LOCAL:
        loaded = renderer->initWithFile(name);
        break;
    case TextureResType::PLIST:
        loaded = renderer->initWithSpriteFrameName(name);
        break;
    default:
        break;
    }
    if (!loaded)
        logWarning("Button: cannot load the %s image '%s'", look, name.c_str());
    return loaded;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType)
{
    // An empty name leaves the renderer and its flags untouched.
    if (normal.empty())
        return;
    adoptNormalImage(loadInto(m_buttonNormalRenderer, normal, texType, "normal"));
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType)
{
    if (selected.empty())
        return;
    adoptPressedImage(loadInto(m_buttonClickedRenderer, selected, texType, "pressed"));
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType)
{
    if (disabled.empty())
        return;
    adoptDisabledImage(loadInto(m_buttonDisabledRenderer, disabled, texType, "disabled"));
}

void Button::loadTextureNormal(SpriteFrame* frame)
{
    // A null frame is adopted as a failed load, keeping the renderer's current content size.
    adoptNormalImage(frame && m_buttonNormalRenderer->initWithSpriteFrame(frame));
}

void Button::loadTexturePressed(SpriteFrame* frame)
{
    adoptPressedImage(frame && m_buttonClickedRenderer->initWithSpriteFrame(frame));
}

void Button::loadTextureDisabled(SpriteFrame* frame)
{
    adoptDisabledImage(frame && m_buttonDisabledRenderer->initWithSpriteFrame(frame));
}

void Button::adoptNormalImage(bool loaded)
{
    // The size is recorded even after a failed load, and it also becomes the custom size, so the
    // widget follows the normal image.
    m_normalTextureSize = m_buttonNormalRenderer->getContentSize();
    m_customSize = m_normalTextureSize;
    refreshDisplayedColorAndOpacity();
    fitContentSizeToTexture(m_normalTextureSize);
    // Only a real image counts: a failed load must not stand in for one.
    m_normalTextureLoaded = loaded;
    // The renderer is rescaled later by adaptRenderers, not here.
    m_normalTextureAdaptDirty = true;
}

void Button::adoptPressedImage(bool loaded)
{
    m_pressedTextureSize = m_buttonClickedRenderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    m_pressedTextureLoaded = loaded;
    m_pressedTextureAdaptDirty = true;
}

void Button::adoptDisabledImage(bool loaded)
{
    m_disabledTextureSize = m_buttonDisabledRenderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    m_disabledTextureLoaded = loaded;
    m_disabledTextureAdaptDirty = true;
}

// ---- Nine-slice and cap insets ----

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    // Insets are stored clamped even while nine-slice is off, so turning it on later applies them.
    m_capInsetsNormal = clampCapInsets(capInsets, m_normalTextureSize);
    if (m_scale9Enabled)
        m_buttonNormalRenderer->setCapInsets(m_capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    m_capInsetsPressed = clampCapInsets(capInsets, m_pressedTextureSize);
    if (m_scale9Enabled)
        m_buttonClickedRenderer->setCapInsets(m_capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    m_capInsetsDisabled = clampCapInsets(capInsets, m_disabledTextureSize);
    if (m_scale9Enabled)
        m_buttonDisabledRenderer->setCapInsets(m_capInsetsDisabled);
}

void Button::setScale9Enabled(bool enabled)
{
    if (m_scale9Enabled == enabled)
        return;
    m_scale9Enabled = enabled;
    m_buttonNormalRenderer->setScale9Enabled(enabled);
    m_buttonClickedRenderer->setScale9Enabled(enabled);
    m_buttonDisabledRenderer->setScale9Enabled(enabled);
    if (enabled)
    {
        // The base method is called directly and m_prevIgnoreSize restored afterwards, so the
        // caller's earlier choice comes back when nine-slice is turned off.
        const bool ignoreBefore = m_ignoreSize;
        Widget::ignoreContentAdaptWithSize(false);
        m_prevIgnoreSize = ignoreBefore;
    }
    else
    {
        ignoreContentAdaptWithSize(m_prevIgnoreSize);
    }
    // Insets are reapplied because the renderers have just changed mode.
    setCapInsetsNormalRenderer(m_capInsetsNormal);
    setCapInsetsPressedRenderer(m_capInsetsPressed);
    setCapInsetsDisabledRenderer(m_capInsetsDisabled);
    m_brightStyle = BrightStyle::NONE;
    applyBright(m_bright);
    m_normalTextureAdaptDirty = true;
    m_pressedTextureAdaptDirty = true;
    m_disabledTextureAdaptDirty = true;
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    // Ignoring the content size is refused while nine-slice is on; m_prevIgnoreSize holds the last
    // choice that was accepted.
    if (m_scale9Enabled && ignore)
        return;
    Widget::ignoreContentAdaptWithSize(ignore);
    m_prevIgnoreSize = ignore;
}

Node* Button::getVirtualRenderer()
{
    // Not bright always shows the disabled renderer; a style other than NORMAL or HIGHLIGHT gives
    // null.
    if (!m_bright)
        return m_buttonDisabledRenderer;
    switch (m_brightStyle)
    {
    case BrightStyle::NORMAL:
        return m_buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return m_buttonClickedRenderer;
    default:
        return nullptr;
    }
}

Size Button::getVirtualRendererSize() const
{
    // The title's size counts only when no normal image is loaded and the title has text.
    if (m_titleRenderer && !m_normalTextureLoaded && !m_titleRenderer->getString().empty())
        return m_titleRenderer->getContentSize();
    return m_normalTextureSize;
}

Size Button::getNormalSize() const
{
    const Size title = m_titleRenderer ? m_titleRenderer->getContentSize() : Size::ZERO;
    const Size& image = m_buttonNormalRenderer->getContentSize();
    // Takes each side's maximum: a title of 80x20 and an image of 60x40 give 80x40.
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

void Button::refreshContentSize()
{
    // The content size follows the renderer only while the size is ignored.
    if (m_ignoreSize)
        setContentSize(getVirtualRendererSize());
}

// ---- Looks ----

void Button::onPressStateChangedToNormal()
{
    m_buttonNormalRenderer->setVisible(true);
    m_buttonClickedRenderer->setVisible(false);
    m_buttonDisabledRenderer->setVisible(false);
    m_buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    // With a pressed image the scales reset only if the press action is on. Without one the normal
    // renderer is always restored, because the pressed look zoomed it.
    if (m_pressedTextureLoaded)
    {
        if (m_pressedActionEnabled)
        {
            m_buttonNormalRenderer->stopAllActions();
            m_buttonClickedRenderer->stopAllActions();
            m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize, m_normalTextureScaleYInSize);
            m_buttonClickedRenderer->setScale(m_pressedTextureScaleXInSize, m_pressedTextureScaleYInSize);
            if (m_titleRenderer)
            {
                m_titleRenderer->stopAllActions();
                m_titleRenderer->setScaleX(1.0f);
                m_titleRenderer->setScaleY(1.0f);
            }
        }
    }
    else
    {
        m_buttonNormalRenderer->stopAllActions();
        m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize, m_normalTextureScaleYInSize);
        if (m_titleRenderer)
        {
            m_titleRenderer->stopAllActions();
            m_titleRenderer->setScaleX(1.0f);
            m_titleRenderer->setScaleY(1.0f);
        }
    }
}

void Button::onPressStateChangedToPressed()
{
    m_buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (m_pressedTextureLoaded)
    {
        m_buttonNormalRenderer->setVisible(false);
        m_buttonClickedRenderer->setVisible(true);
        m_buttonDisabledRenderer->setVisible(false);
        if (m_pressedActionEnabled)
        {
            m_buttonNormalRenderer->stopAllActions();
            m_buttonClickedRenderer->stopAllActions();
            // Example: cached scale 1 and zoom 0.1 give 1.1. The hidden normal renderer jumps
            // there at once while the pressed one animates over kZoomActionTime.
            const float scaleX = m_pressedTextureScaleXInSize + m_zoomScale;
            const float scaleY = m_pressedTextureScaleYInSize + m_zoomScale;
            m_buttonClickedRenderer->runAction(ScaleTo::create(kZoomActionTime, scaleX, scaleY));
            m_buttonNormalRenderer->setScale(scaleX, scaleY);
            if (m_titleRenderer)
            {
                m_titleRenderer->stopAllActions();
                m_titleRenderer->runAction(ScaleTo::create(kZoomActionTime, 1.0f + m_zoomScale, 1.0f + m_zoomScale));
            }
        }
    }
    else
    {
        m_buttonNormalRenderer->setVisible(true);
        m_buttonClickedRenderer->setVisible(true);
        m_buttonDisabledRenderer->setVisible(false);
        m_buttonNormalRenderer->stopAllActions();
        // Without a pressed image the normal renderer zooms at once, whether or not the press
        // action is on.
        m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize + m_zoomScale,
                                         m_normalTextureScaleYInSize + m_zoomScale);
        if (m_titleRenderer)
        {
            m_titleRenderer->stopAllActions();
            m_titleRenderer->setScaleX(1.0f + m_zoomScale);
            m_titleRenderer->setScaleY(1.0f + m_zoomScale);
        }
    }
}

void Button::onPressStateChangedToDisabled()
{
    // The disabled image is shown if loaded; otherwise a loaded normal image is grayed instead.
    if (m_disabledTextureLoaded)
    {
        m_buttonNormalRenderer->setVisible(false);
        m_buttonDisabledRenderer->setVisible(true);
    }
    else if (m_normalTextureLoaded)
    {
        m_buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    m_buttonClickedRenderer->setVisible(false);
    // Scales go back to the cached fit, undoing any press zoom.
    m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize, m_normalTextureScaleYInSize);
    m_buttonClickedRenderer->setScale(m_pressedTextureScaleXInSize, m_pressedTextureScaleYInSize);
}

// ---- Size ----

void Button::onSizeChanged()
{
    // The title is recentred, and all three renderers refit on the next adaptRenderers.
    Widget::onSizeChanged();
    if (m_titleRenderer)
        m_titleRenderer->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
    m_normalTextureAdaptDirty = true;
    m_pressedTextureAdaptDirty = true;
    m_disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers()
{
    // Only renderers marked dirty by a load, resize or mode change are refit, each once.
    if (m_normalTextureAdaptDirty)
    {
        normalTextureScaleChangedWithSize();
        m_normalTextureAdaptDirty = false;
    }
    if (m_pressedTextureAdaptDirty)
    {
        pressedTextureScaleChangedWithSize();
        m_pressedTextureAdaptDirty = false;
    }
    if (m_disabledTextureAdaptDirty)
    {
        disabledTextureScaleChangedWithSize();
        m_disabledTextureAdaptDirty = false;
    }
}

// Ignoring size without nine-slice keeps scale 1. Nine-slice sizes the sprite to the content at
// scale 1. Otherwise the scale is content over texture: content 200x50 on a 100x25 texture gives 2
// and 2. A zero-sized texture gets scale 1 and returns before positioning.
void Button::normalTextureScaleChangedWithSize()
{
    if (m_ignoreSize)
    {
        if (!m_scale9Enabled)
        {
            m_buttonNormalRenderer->setScale(1.0f);
            m_normalTextureScaleXInSize = 1.0f;
            m_normalTextureScaleYInSize = 1.0f;
        }
    }
    else if (m_scale9Enabled)
    {
        m_buttonNormalRenderer->setPreferredSize(m_contentSize);
        m_normalTextureScaleXInSize = 1.0f;
        m_normalTextureScaleYInSize = 1.0f;
        m_buttonNormalRenderer->setScale(1.0f, 1.0f);
    }
    else
    {
        const Size& textureSize = m_normalTextureSize;
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f)
        {
            m_buttonNormalRenderer->setScale(1.0f);
            return;
        }
        m_normalTextureScaleXInSize = m_contentSize.width / textureSize.width;
        m_normalTextureScaleYInSize = m_contentSize.height / textureSize.height;
        m_buttonNormalRenderer->setScale(m_normalTextureScaleXInSize, m_normalTextureScaleYInSize);
    }
    m_buttonNormalRenderer->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
}

// Same fitting as the normal renderer, applied to the pressed texture and its cached scales.
void Button::pressedTextureScaleChangedWithSize()
{
    if (m_ignoreSize)
    {
        if (!m_scale9Enabled)
        {
            m_buttonClickedRenderer->setScale(1.0f);
            m_pressedTextureScaleXInSize = 1.0f;
            m_pressedTextureScaleYInSize = 1.0f;
        }
    }
    else if (m_scale9Enabled)
    {
        m_buttonClickedRenderer->setPreferredSize(m_contentSize);
        m_pressedTextureScaleXInSize = 1.0f;
        m_pressedTextureScaleYInSize = 1.0f;
        m_buttonClickedRenderer->setScale(1.0f, 1.0f);
    }
    else
    {
        const Size& textureSize = m_pressedTextureSize;
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f)
        {
            m_buttonClickedRenderer->setScale(1.0f);
            return;
        }
        m_pressedTextureScaleXInSize = m_contentSize.width / textureSize.width;
        m_pressedTextureScaleYInSize = m_contentSize.height / textureSize.height;
        m_buttonClickedRenderer->setScale(m_pressedTextureScaleXInSize, m_pressedTextureScaleYInSize);
    }
    m_buttonClickedRenderer->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
}

// Same fitting again, but no scales are cached, because the press handlers never return the
// disabled renderer to them.
void Button::disabledTextureScaleChangedWithSize()
{
    if (m_ignoreSize)
    {
        if (!m_scale9Enabled)
            m_buttonDisabledRenderer->setScale(1.0f);
    }
    else if (m_scale9Enabled)
    {
        m_buttonDisabledRenderer->setScale(1.0f);
        m_buttonDisabledRenderer->setPreferredSize(m_contentSize);
    }
    else
    {
        const Size& textureSize = m_disabledTextureSize;
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f)
        {
            m_buttonDisabledRenderer->setScale(1.0f);
            return;
        }
        m_buttonDisabledRenderer->setScale(m_contentSize.width / textureSize.width,
                                           m_contentSize.height / textureSize.height);
    }
    m_buttonDisabledRenderer->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
}

// ---- Title ----

void Button::createTitleRenderer()
{
    // Centred in the content and above the renderers at z -1.
    m_titleRenderer = Label::create();
    m_titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_titleRenderer->setPosition(Vec2(m_contentSize.width / 2.0f, m_contentSize.height / 2.0f));
    addProtectedChild(m_titleRenderer, kTitleZ, kRendererTag);
}

void Button::setTitleText(const std::string& text)
{
    // Text equal to the current one, including empty text with no title yet, changes nothing and
    // creates no Label.
    if (text == getTitleText())
        return;
    if (!m_titleRenderer)
        createTitleRenderer();
    m_titleRenderer->setString(text);
    // The stored size is pushed again so a title created here gets the button's font size.
    setTitleFontSize(static_cast<float>(m_fontSize));
    refreshContentSize();
}

std::string Button::getTitleText() const
{
    return m_titleRenderer ? m_titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color)
{
    if (!m_titleRenderer)
        createTitleRenderer();
    m_titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const
{
    if (!m_titleRenderer)
        return Color3B();
    const Color4B& color = m_titleRenderer->getTextColor();
    return Color3B(color.r, color.g, color.b);
}

void Button::setTitleFontSize(float size)
{
    if (!m_titleRenderer)
        createTitleRenderer();
    // The size is truncated to an int: 12.7 becomes 12. Bitmap-font titles get no size change and
    // no content refresh.
    m_fontSize = static_cast<int>(size);
    if (m_type == FontType::SYSTEM)
    {
        m_titleRenderer->setSystemFontSize(static_cast<float>(m_fontSize));
    }
    else if (m_type == FontType::TTF)
    {
        TTFConfig config = m_titleRenderer->getTTFConfig();
        config.fontSize = m_fontSize;
        m_titleRenderer->setTTFConfig(config);
    }
    if (m_type != FontType::BMFONT)
        refreshContentSize();
}

void Button::setTitleFontName(const std::string& fontName)
{
    if (!m_titleRenderer)
        createTitleRenderer();
    if (FileUtils::getInstance()->isFileExist(fontName))
    {
        // An existing file whose lowercased name contains ".fnt" anywhere, such as "Title.FNT",
        // becomes a bitmap font; any other existing file becomes a TTF at the current size.
        if (lowerCase(fontName).find(".fnt") != std::string::npos)
        {
            m_titleRenderer->setBMFontFilePath(fontName, Vec2::ZERO);
            m_type = FontType::BMFONT;
        }
        else
        {
            TTFConfig config = m_titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = m_fontSize;
            m_titleRenderer->setTTFConfig(config);
            m_type = FontType::TTF;
        }
    }
    else
    {
        // A name that is not an existing file is treated as a system font; the refresh is
        // requested only when switching from TTF.
        m_titleRenderer->setSystemFontName(fontName);
        if (m_type == FontType::TTF)
            m_titleRenderer->requestSystemFontRefresh();
        m_titleRenderer->setSystemFontSize(static_cast<float>(m_fontSize));
        m_type = FontType::SYSTEM;
    }
    refreshContentSize();
}

std::string Button::getTitleFontName() const
{
    if (!m_titleRenderer)
        return std::string();
    switch (m_type)
    {
    case FontType::SYSTEM:
        return m_titleRenderer->getSystemFontName();
    case FontType::TTF:
        return m_titleRenderer->getTTFConfig().fontFilePath;
    // Bitmap-font titles fall here.
    default:
        return m_titleRenderer->getBMFontFilePath();
    }
}

// ---- Cloning ----

Widget* Button::createCloneInstance()
{
    return Button::create();
}

void Button::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<Button*>(widget);
    if (!model)
        return;
    // The ignore-size choice is copied before setScale9Enabled, which reads it when turning
    // nine-slice off.
    m_prevIgnoreSize = model->m_prevIgnoreSize;
    setScale9Enabled(model->m_scale9Enabled);

    // Yields null when the renderer has no image sprite, in which case that look is not copied.
    auto frameOf = [](Scale9Sprite* renderer) -> SpriteFrame*
    {
        Sprite* image = renderer->getImageSprite();
        return image ? image->getSpriteFrame() : nullptr;
    };
    if (SpriteFrame* frame = frameOf(model->m_buttonNormalRenderer))
        loadTextureNormal(frame);
    if (SpriteFrame* frame = frameOf(model->m_buttonClickedRenderer))
        loadTexturePressed(frame);
    if (SpriteFrame* frame = frameOf(model->m_buttonDisabledRenderer))
        loadTextureDisabled(frame);
    // Insets are copied after the images because clamping uses the texture sizes just loaded.
    setCapInsetsNormalRenderer(model->m_capInsetsNormal);
    setCapInsetsPressedRenderer(model->m_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->m_capInsetsDisabled);
    if (model->m_titleRenderer)
    {
        // The text comes first, so the font name and size that follow apply to a title that
        // already exists.
        setTitleText(model->getTitleText());
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    setPressedActionEnabled(model->m_pressedActionEnabled);
    setZoomScale(model->m_zoomScale);
}

} // namespace engine::ui
