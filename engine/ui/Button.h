#pragma once

#include "engine/ui/Widget.h"

#include <string>

namespace engine
{

class Label;
class SpriteFrame;

namespace ui
{

class Scale9Sprite;

/// A push button: three Scale9Sprites show the normal, pressed and disabled
/// looks (plain mode unless nine-slice is switched on) and an optional label
/// shows a title centred on the button. Touch is on from creation; the
/// widget's callbacks report the presses. Without a pressed image a press
/// adds the zoom scale (0.1) to the normal image; without a disabled image a
/// disabled button shows its normal image in grey.
///
/// Images that fail to load leave their look empty and are logged by name:
/// a missing pressed or disabled image falls back as if none was given.
class Button : public Widget
{
public:
    enum class FontType
    {
        SYSTEM = 0,
        TTF = 1,
        BMFONT = 2,
    };

    /// Null when init fails.
    static Button* create();
    /// Images by file (LOCAL) or sprite-frame name (PLIST); empty names are skipped.
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    /// create() as a Ref, for the object factory.
    static Ref* createForFactory();

    ~Button() override;

    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                      TextureResType texType);
    std::string getDescription() const override;

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(SpriteFrame* frame);
    void loadTexturePressed(SpriteFrame* frame);
    void loadTextureDisabled(SpriteFrame* frame);

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return m_capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return m_capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return m_capInsetsDisabled; }

    void setPressedActionEnabled(bool enabled) { m_pressedActionEnabled = enabled; }
    void setZoomScale(float scale) { m_zoomScale = scale; }
    float getZoomScale() const { return m_zoomScale; }

    void ignoreContentAdaptWithSize(bool ignore) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    virtual Size getNormalTextureSize() const { return m_normalTextureSize; }
    virtual Size getNormalSize() const;

    Scale9Sprite* getRendererNormal() const { return m_buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return m_buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return m_buttonDisabledRenderer; }

    // Title.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return static_cast<float>(m_fontSize); }
    /// A font file: ".fnt" (any case) selects a bitmap font, any other file a
    /// TrueType font; a name that is no file selects a system font.
    void setTitleFontName(const std::string& fontName);
    std::string getTitleFontName() const;
    FontType getTitleFontType() const { return m_type; }
    Label* getTitleRenderer() const { return m_titleRenderer; }

protected:
    Button();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    void createTitleRenderer();
    void refreshContentSize();
    void adoptNormalImage(bool loaded);
    void adoptPressedImage(bool loaded);
    void adoptDisabledImage(bool loaded);
    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();
    // Loads `name` into `renderer`; false (with a log line) when it fails.
    bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType texType, const char* look);

    Scale9Sprite* m_buttonNormalRenderer = nullptr;
    Scale9Sprite* m_buttonClickedRenderer = nullptr;
    Scale9Sprite* m_buttonDisabledRenderer = nullptr;
    Label* m_titleRenderer = nullptr;
    float m_zoomScale = 0.1f;
    bool m_prevIgnoreSize = true;
    bool m_scale9Enabled = false;
    bool m_pressedActionEnabled = false;
    Rect m_capInsetsNormal;
    Rect m_capInsetsPressed;
    Rect m_capInsetsDisabled;
    Size m_normalTextureSize;
    Size m_pressedTextureSize;
    Size m_disabledTextureSize;
    float m_normalTextureScaleXInSize = 1.0f;
    float m_normalTextureScaleYInSize = 1.0f;
    float m_pressedTextureScaleXInSize = 1.0f;
    float m_pressedTextureScaleYInSize = 1.0f;
    bool m_normalTextureLoaded = false;
    bool m_pressedTextureLoaded = false;
    bool m_disabledTextureLoaded = false;
    bool m_normalTextureAdaptDirty = true;
    bool m_pressedTextureAdaptDirty = true;
    bool m_disabledTextureAdaptDirty = true;
    int m_fontSize = 10;
    FontType m_type = FontType::SYSTEM;
};

} // namespace ui
} // namespace engine
