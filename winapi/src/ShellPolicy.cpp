// SPDX-License-Identifier: MIT
#include "ShellPolicy.h"

#include <cctype>

namespace {

// Whether text begins with prefix (given in lower case), whatever the case of text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // Keeps the loop from reading past the end of a text shorter than the prefix.
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsOpenVerb(LPCSTR operation) {
    if (!operation || !*operation) return true;
    const std::string_view verb(operation);
    // The length check turns the prefix test into a whole-word match: "OPEN" passes, "openas" does
    // not.
    return verb.size() == 4 && StartsWithNoCase(verb, "open");
}

bool IsWebUrl(std::string_view file) {
    if (!StartsWithNoCase(file, "http://") && !StartsWithNoCase(file, "https://")) return false;
    // Read as unsigned, bytes from 0x80 up, as in UTF-8 text, pass instead of comparing as
    // negative.
    for (unsigned char c : file)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool HasUrlScheme(std::string_view file) {
    const std::size_t colon = file.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(file[0]))) return false;
    // Only the part before the first colon counts: "mailto:a" has a scheme, "./a:b" has none
    // because it starts with a dot.
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(file[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}
