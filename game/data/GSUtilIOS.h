#pragma once

#include <functional>
#include <string>

/// The platform functions the game reaches the operating system through. Free functions without state, apart
/// from the device seam below, which the application shell fills from its device profile at start-up.
namespace GSUtilIOS
{

/// The application's bundle identifier (UTF-8).
std::string getBundleIdentifier();

/// True when the device is a tablet; false also when no device answer is installed.
bool isPad();

/// False: the back key never ends the app on this platform.
bool canExitByBackKey();

/// Installs the answer of `isPad` (null: no device, false).
void setPadQuery(std::function<bool()> query);

} // namespace GSUtilIOS
