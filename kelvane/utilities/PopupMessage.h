#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// The text of a scheduled pop-up message: UserMsgFiles/<recno>.rtf, rich text shown by MorGenMsg.

// The file's bytes; nullopt when the item has no message file or it cannot be read.
std::optional<std::string> ReadMessageFile(std::int32_t recNo);
// Replaces the file as a whole (readers never see half a message), private to the user; the message of a
// failure.
std::optional<std::string> WriteMessageFile(std::int32_t recNo, std::string_view rtf);
// Plain text as rich text: one paragraph per line, in the message window's default font.
std::string PlainTextToRtf(std::string_view text);
// True when the bytes begin as a rich-text document does ("{\rtf").
bool LooksLikeRtf(std::string_view bytes);

} // namespace kelvane
