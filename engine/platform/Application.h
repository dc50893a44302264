#pragma once

#include "engine/core/ApplicationProtocol.h"

#include <string>

namespace engine
{

/// The process-wide application object. The game derives from it and
/// provides the three life-cycle operations.
class Application : public ApplicationProtocol
{
public:
    Application();
    ~Application() override;

    /// The single application object, null before it is built.
    static Application* getInstance();

    /// Launches the game and, when launching succeeds, drives frames until
    /// the Director ends. Returns 0.
    int run();

    void setAnimationInterval(float interval) override;
    /// From the first preferred language (LANGUAGE, LC_ALL, LC_MESSAGES,
    /// LANG); codes not in the table give English (0).
    int getCurrentLanguage() override;
    /// The same language's two-letter code.
    const char* getCurrentLanguageCode() override;
    Platform getTargetPlatform() override { return m_targetPlatform; }
    void setTargetPlatform(Platform platform) { m_targetPlatform = platform; }
    /// Opens an http, https or mailto address in the desktop's own programs
    /// (UrlOpener); whether it could.
    bool openURL(const std::string& url) override;
    virtual void applicationScreenSizeChanged(int width, int height);

    /// The language code of a locale text such as "zh_CN.UTF-8" or "pt-BR".
    static std::string languageCodeOf(const std::string& locale);
    /// The language value of a two-letter code (0 for codes not in the table).
    static int languageOfCode(const std::string& code);

private:
    static std::string preferredLocale();

    Platform m_targetPlatform = Platform::OS_IPHONE;
};

} // namespace engine
