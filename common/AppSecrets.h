#pragma once

#include <string>

namespace kelvane {

// Secrets that the system needs as settings: the table password and the service-mode password. Their
// values come from config.ini in the application folder; the defaults from the config.ini that the
// installation delivers.
void loadAppSecrets(const std::string& appDir);
const std::string& tablePassword();
const std::string& serviceModePassword();
// The delivered default of config.ini's [section] key.
std::string deliveredConfigValue(const std::string& section, const std::string& key);

} // namespace kelvane
