// File, string and log utilities of MOR002.
#include "Guard.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "Words.h"
#include "dbf/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kelvane::mor002;

namespace {

// Text mode: CR LF read back becomes LF.
std::string fromDisk(std::string_view bytes) {
    // Only a CR directly followed by LF is dropped, so "a\r\nb\r" becomes "a\nb\r": a lone or
    // final CR stays.
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        out += bytes[i];
    }
    return out;
}

// Removes the launch results of the log lines that begin before `cut`, the part of `bytes` a trim dropped.
// A line cut in two goes with them: what is left of it names no launch.
void removeLaunchResults(const std::string& log, const std::string& bytes, std::size_t cut) {
    // Without a launch-results folder there is nothing to remove.
    const std::string folder = kelvane::runfiles::launchResultsFolder(log);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    std::vector<std::string> lines;
    std::size_t dropped = 0; // lines that begin before the cut
    // Each piece keeps its own LF; a last line without one ends at the end of the bytes.
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t nl = bytes.find('\n', pos);
        const std::size_t end = nl == std::string::npos ? bytes.size() : nl + 1;
        // A line that begins before the cut counts as dropped even when it runs past the cut.
        if (pos < cut)
            ++dropped;
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end;
    }
    // One name is read per line, and an empty name means that line has no launch results to
    // delete.
    const std::vector<std::string> names = kelvane::launchResultNames(lines, folder);
    for (std::size_t i = 0; i < dropped; ++i) {
        if (names[i].empty())
            continue;
        // Both result files of each dropped launch are unlinked, and any failure is ignored.
        for (const char* suffix : {kelvane::kLaunchStatusSuffix, kelvane::kLaunchOutputSuffix})
            ::unlink((folder + "/" + names[i] + suffix).c_str());
    }
}

bool appendText(const char* file, std::string_view text) {
    try {
        kelvane::dbf::appendLocked(file, kelvane::withCrLfLineEnds(text));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Creates or empties the file (private to the user) and writes the text; the bytes written, or -1.
long newFile(const char* file, std::string_view text) {
    // The 0600 mode applies only when the file is created; an existing file is truncated and keeps
    // its mode.
    int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const std::string written = kelvane::withCrLfLineEnds(text);
    const bool ok = kelvane::dbf::writeAll(fd, written);
    ::close(fd);
    // The size after line-end conversion, which can exceed the length of the text given.
    return ok ? static_cast<long>(written.size()) : -1;
}

std::string readBytes(const char* file, bool& found) {
    std::string bytes;
    // found is false when the file could not be read, and callers treat the bytes as empty then.
    found = kelvane::dbf::readFile(file, bytes);
    return bytes;
}

constexpr char kAlphabet[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// 63 positions, matching the multiplier rule stated beside the constants below.
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;      // 63 = 7 * 9; 29 has no common factor with it
constexpr int kStep = 29, kInverseStep = 50, kShift = 17; // 29 * 50 = 1450 = 23 * 63 + 1

// Linear search; -1 for any character outside kAlphabet.
int alphabetIndex(char c) {
    for (int i = 0; i < kAlphabetSize; ++i)
        if (kAlphabet[i] == c)
            return i;
    return -1;
}

// Replaces each character of the alphabet by the one at `to(index)`; other characters become zero bytes.
template <class Map> int substitute(const char* text, int length, char* out, Map to) {
    return guarded(0, [&] {
        if (!text || !out || length < 0)
            return 0;
        // Clears length + 1 bytes, so out must hold one byte more than length. Output stops at the
        // first NUL in text even before length, and the bytes after it stay zero.
        std::memset(out, 0, static_cast<std::size_t>(length) + 1);
        for (int i = 0; i < length && text[i]; ++i) {
            const int k = alphabetIndex(text[i]);
            if (k >= 0)
                out[i] = kAlphabet[to(k)];
        }
        return 0;
    });
}

} // namespace

extern "C" {

int MORStringAppendToFile(const char* file, const char* text) {
    return guarded(0, [&] {
        if (!file || !text)
            return 0;
        // Returns strlen of the text as given, not the converted size written, and 0 on a null
        // argument or a failed append.
        return appendText(file, text) ? static_cast<int>(std::strlen(text)) : 0;
    });
}

int MORStringAppendToFileAddLF(const char* file, const char* text) {
    return guarded(0, [&] {
        // The LF is added before the append, and a failure is not reported: the result is 0 either
        // way.
        if (file && text)
            appendText(file, std::string(text) + "\n");
        return 0;
    });
}

int MORStringToNewFile(const char* file, const char* text) {
    return guarded(0, [&] {
        if (!file || !text)
            return 0;
        const long written = newFile(file, text); // counted as written: every line end a CR LF
        return written < 0 ? 0 : static_cast<int>(written);
    });
}

int MORStringToNewFileLFCount(const char* file, const char* text, int* lfCount, int* length) {
    return guarded(0, [&] {
        if (!file || !text)
            return 0;
        const std::string_view t(text);
        if (lfCount)
            *lfCount = static_cast<int>(std::count(t.begin(), t.end(), '\n'));
        // Counted as written: every line end a CR LF, as the reader of the file finds it.
        const long written = newFile(file, t);
        // length is the text's own length, while the result is the converted size. With "a\nb" and
        // its one line end written as CR LF, lfCount is 1, length 3 and the result 4.
        if (length)
            *length = static_cast<int>(t.size());
        return written < 0 ? 0 : static_cast<int>(written);
    });
}

int MORCreateFile(const char* file) {
    return guarded(0, [&] {
        // Creates or empties the file; the outcome is not reported.
        if (file)
            newFile(file, "");
        return 0;
    });
}

int MORFileToString(const char* file, char* buffer, int size) {
    return guarded(0, [&] {
        // A missing file reads as empty and returns 0.
        if (!file || !buffer || size <= 0)
            return 0;
        bool found = false;
        const std::string text = fromDisk(readBytes(file, found));
        // At most size bytes are copied and no terminator is added. A 10-character text with size
        // 4 fills exactly 4 bytes and returns 4.
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size));
        std::memcpy(buffer, text.data(), n);
        return static_cast<int>(n);
    });
}

int MORFileToStringWithCRLF(const char* file, char* buffer, int bufferSize) {
    return guarded(0, [&] {
        if (!buffer || bufferSize <= 0)
            return 0;
        // Cleared first, so a null file name leaves an empty string.
        buffer[0] = '\0';
        if (!file)
            return 0;
        bool found = false;
        // CR LF pairs are folded to LF before converting, so text already holding CR LF is not
        // doubled.
        const std::string text = kelvane::withCrLfLineEnds(fromDisk(readBytes(file, found)));
        copyOut(buffer, static_cast<std::size_t>(bufferSize), text.data(), text.size());
        return 0;
    });
}

int MORStrPullToken(const char* text, const char* delimiters, char* token, int n, int* tokenLength) {
    return guarded(0, [&] {
        if (!text || !delimiters || !token || n < 1)
            return 0;
        // The work area holds 511 characters of the text, as the list files' lines are meant to.
        const std::string_view work = std::string_view(text).substr(0, 511);
        const std::string_view delims(delimiters);
        std::size_t i = 0;
        for (int k = 1;; ++k) {
            // A run of delimiters counts as one separator, and leading ones are skipped.
            // ",,ab,,cd" with "," gives "ab" for n 1 and "cd" for n 2.
            while (i < work.size() && delims.find(work[i]) != std::string_view::npos)
                ++i;
            if (i >= work.size())
                return 0; // fewer than n tokens: outputs untouched
            std::size_t end = i;
            while (end < work.size() && delims.find(work[end]) == std::string_view::npos)
                ++end;
            if (k == n) {
                // The token buffer is written with a limit of 512, so the caller's buffer must be
                // at least that size; the token itself is at most 511 characters.
                copyOut(token, 512, work.data() + i, end - i);
                if (tokenLength)
                    *tokenLength = static_cast<int>(end - i);
                return 0;
            }
            i = end;
        }
    });
}

int MORSubStrUsingDelimiter(const char* text, char* field, int delimiter, int n, int fieldSize) {
    return guarded(0, [&] {
        if (!text || !field || n < 1 || fieldSize <= 0)
            return 0;
        const std::string_view t(text);
        const char d = static_cast<char>(delimiter);
        std::size_t at = std::string_view::npos;
        std::size_t from = 0;
        // n counts the delimiters to pass, so the text before the first delimiter cannot be
        // fetched. For "a;b;c" with ';', n 1 gives "b", n 2 gives "c", and n 3 leaves the field as
        // it was.
        for (int k = 0; k < n; ++k) {
            at = t.find(d, from);
            if (at == std::string_view::npos)
                return 0; // fewer than n delimiters: field untouched
            from = at + 1;
        }
        std::size_t end = t.find(d, from);
        if (end == std::string_view::npos)
            end = t.size();
        // Two delimiters side by side give an empty field.
        copyOut(field, static_cast<std::size_t>(fieldSize), t.data() + from, end - from);
        return 0;
    });
}

int MORTrimLogLinesToMinimum(const char* file, int maxLines) {
    return guarded(0, [&] {
        if (!file)
            return 0;
        int fd = kelvane::dbf::openLockedForAppend(file, false); // holds the log still while it is cut
        if (fd < 0)
            return 0;
        // Closes the descriptor at every return, including the early ones below.
        struct Unlock {
            int fd;
            ~Unlock() { ::close(fd); }
        } unlock{fd};
        bool found = false;
        const std::string bytes = readBytes(file, found);
        // Lines as a reader with a 4095-character buffer sees them: a longer line counts as several.
        std::vector<std::size_t> starts;
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            starts.push_back(pos);
            std::size_t nl = bytes.find('\n', pos);
            std::size_t end = nl == std::string::npos ? bytes.size() : nl + 1;
            // A line of 10000 bytes ending in LF starts pieces at 0, 4095 and 8190, so it counts
            // as three lines.
            pos = std::min(end, pos + 4095);
        }
        // excess is also the index of the first line kept. With maxLines 100, 101 lines stay as
        // they are, while 102 lines give excess 2 and leave the last 100.
        const long excess = static_cast<long>(starts.size()) - maxLines;
        if (excess <= 1)
            return 0; // one line over the maximum is allowed
        const std::string kept =
            excess >= static_cast<long>(starts.size()) ? std::string() : bytes.substr(starts[excess]);
        const std::string temp = std::string(file) + ".temp4trim.txt";
        // The kept part is written to a side file that the rename then moves over the log, all
        // while the lock is held.
        kelvane::dbf::writeDurable(temp, kept, 0600);
        kelvane::dbf::renameDurable(temp, file);
        // Runs after the log is replaced, with the old bytes and the same cut, so the launch
        // results of the lines removed go too.
        removeLaunchResults(file, bytes, excess >= static_cast<long>(starts.size()) ? bytes.size() : starts[excess]);
        return 0;
    });
}

int MORIsSameAsLastRun(const char* markerFile, const char* value) {
    return guarded(0, [&] {
        if (!markerFile || !value)
            return 0;
        bool found = false;
        const std::string stored = readBytes(markerFile, found);
        if (found) {
            // Only the first line is compared, without its CR. A value containing an LF can
            // therefore never match.
            std::string first = stored.substr(0, stored.find('\n'));
            if (!first.empty() && first.back() == '\r')
                first.pop_back();
            if (first == value)
                return 1;
        }
        // On a mismatch or a missing file the value is stored, so the next call with the same
        // value returns 1.
        newFile(markerFile, std::string(value) + "\n");
        return 0;
    });
}

int MOREncode1(const char* text, int length, char* out) {
    // Index k maps to (29k + 17) mod 63; for example index 1 maps to 46.
    return substitute(text, length, out, [](int k) { return (k * kStep + kShift) % kAlphabetSize; });
}

int MORDecode1(const char* text, int length, char* out) {
    // Adding 63 keeps the value positive before the modulo. Index 46 gives (46 − 17 + 63) × 50 =
    // 4600, and 4600 mod 63 = 1, back to the start. Characters outside the alphabet became zero
    // bytes when encoding, so they do not come back.
    return substitute(text, length, out,
                      [](int k) { return ((k - kShift + kAlphabetSize) * kInverseStep) % kAlphabetSize; });
}

} // extern "C"
