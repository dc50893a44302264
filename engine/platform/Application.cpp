/*
 * Implements the application object. Construction registers it and installs the device and text
 * services. run launches the game and then hands control to DirectorCaller's loop.
 * getCurrentLanguage and getCurrentLanguageCode both go through preferredLocale and
 * languageCodeOf, so both reflect the first non-empty environment variable.
 */
#include "engine/platform/Application.h"

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/DirectorCaller.h"
#include "engine/platform/UrlOpener.h"
#include "engine/text/TextServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine
{

Application::Application()
{
    registerInstance(this);
    Device::registerWithEngine();
    installTextServices();
}

Application::~Application()
{
    // Unregisters only when this object is still the registered one, so destroying another object
    // leaves the current registration in place.
    if (getRegisteredInstance() == this)
        registerInstance(nullptr);
}

Application* Application::getInstance()
{
    return static_cast<Application*>(getRegisteredInstance());
}

int Application::run()
{
    initGLContextAttrs();
    if (applicationDidFinishLaunching())
    {
        DirectorCaller::sharedDirectorCaller()->startMainLoop();
        DirectorCaller::runLoop();
    }
    return 0;
}

void Application::setAnimationInterval(float interval)
{
    DirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(interval));
}

std::string Application::preferredLocale()
{
    // LANGUAGE is a colon-separated list of preferences; the first wins.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
        {
            std::string text(value);
            // "fr_FR:en" gives "fr_FR"; a value without ':' is kept whole.
            return text.substr(0, text.find(':'));
        }
    }
    // Reached only when every variable is unset or empty.
    return "en";
}

std::string Application::languageCodeOf(const std::string& locale)
{
    // "zh_CN.UTF-8" gives "zh"; with no separator, substr up to npos returns the whole text.
    size_t end = locale.find_first_of("_-.@");
    return locale.substr(0, end);
}

int Application::languageOfCode(const std::string& code)
{
    static const struct
    {
        const char* code;
        int language;
    } table[] = {{"zh", 1},  {"en", 0},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},
                 {"ru", 7},  {"ko", 8},  {"ja", 9},  {"hu", 10}, {"pt", 11}, {"ar", 12}, {"nb", 13},
                 {"pl", 14}, {"tr", 15}, {"uk", 16}, {"ro", 17}, {"bg", 18}};
    // A linear scan: the first row whose code equals the argument gives the value.
    for (const auto& row : table)
    {
        if (code == row.code)
            return row.language;
    }
    return 0;
}

int Application::getCurrentLanguage()
{
    return languageOfCode(languageCodeOf(preferredLocale()));
}

const char* Application::getCurrentLanguageCode()
{
    // At most two letters, always terminated.
    static char code[3];
    const std::string language = languageCodeOf(preferredLocale());
    // Cleared on each call so that a shorter code leaves no byte of the previous one. The buffer
    // is shared, so the returned text changes on the next call.
    std::memset(code, 0, sizeof code);
    std::memcpy(code, language.data(), std::min<size_t>(language.size(), 2));
    return code;
}

bool Application::openURL(const std::string& url)
{
    return UrlOpener::open(url);
}

void Application::applicationScreenSizeChanged(int, int) {}

} // namespace engine
