#include "UtilityRows.h"

#include "Words.h"

namespace kelvane {

std::optional<std::string> UtilityTextProblem(std::string_view text, int width) {
    if (!isValidUtf8(text))
        return std::string("is not UTF-8 text");
    // Each value is one field of a line in the run files and in item files.
    if (containsControlCharacter(text))
        return std::string("holds a line break, a tab or another control character, which it cannot keep");
    if (text.size() > static_cast<std::size_t>(width))
        return "is longer than the " + std::to_string(width) + " bytes it can hold";
    return std::nullopt;
}

} // namespace kelvane
