#pragma once

#include <string>
#include <vector>

namespace kelvane {

// Splits parameters into words as a shell would, with single quotes, double quotes and backslashes, but
// without expanding anything: no variables, globs or command substitution.
std::vector<std::string> splitWords(const std::string& parameters);

} // namespace kelvane
