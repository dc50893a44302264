#pragma once

#include <string>

/// The application's text for a localization key, from "Localizable.plist"
/// among the resources (key -> text); empty when the table or the key is
/// missing. Main thread only.
std::string localizedString(const std::string& key);
