#include "Words.h"

namespace kelvane {

std::vector<std::string> splitWords(const std::string& p) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = p.find('\'', i + 1);
            word += p.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? p.size() : end;
        } else if (c == '"') {
            for (++i; i < p.size() && p[i] != '"'; ++i) {
                if (p[i] == '\\' && i + 1 < p.size() &&
                    (p[i + 1] == '"' || p[i + 1] == '\\' || p[i + 1] == '$' || p[i + 1] == '`'))
                    ++i;
                word += p[i];
            }
        } else if (c == '\\' && i + 1 < p.size()) {
            word += p[++i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace kelvane
