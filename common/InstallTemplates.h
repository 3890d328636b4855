#pragma once

#include <string_view>

namespace kelvane::templates {

// The files an installation delivers (config.ini, INITIAL.INI, Help/kelvane.html), built into the
// programs from the data/ folder; empty for an unknown name.
std::string_view embeddedFile(std::string_view name);

} // namespace kelvane::templates
