#pragma once

#include <cstring>

namespace kelvane::mor002 {

// Runs an export's body; any exception stops at the library boundary and becomes `failure`.
template <class Result, class Body>
Result guarded(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Copies into a caller's buffer of `size` bytes (size > 0), always zero-terminated.
inline void copyOut(char* out, std::size_t size, const char* text, std::size_t length) {
    if (!out || size == 0)
        return;
    const std::size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace kelvane::mor002
