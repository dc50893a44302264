#pragma once

#include <string>

namespace engine
{

/// The interface between the engine and the game's application delegate.
///
/// The single application object registers itself here when it is built, so
/// that the engine (the Director) can hand it the animation interval without
/// depending on the platform layer.
class ApplicationProtocol
{
public:
    enum class Platform
    {
        OS_IPHONE = 4,
        OS_IPAD = 5,
    };

    /// Destroys the script-engine manager, then the autorelease pool manager
    /// (releasing every object still pending).
    virtual ~ApplicationProtocol();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// Seconds between frames.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void initGLContextAttrs() {}
    virtual int getCurrentLanguage() = 0;
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual bool openURL(const std::string& url) = 0;

    /// The registered application object, or null before one is built.
    static ApplicationProtocol* getRegisteredInstance() { return s_registered; }

protected:
    ApplicationProtocol() = default;
    static void registerInstance(ApplicationProtocol* app) { s_registered = app; }

private:
    static inline ApplicationProtocol* s_registered = nullptr;
};

} // namespace engine
