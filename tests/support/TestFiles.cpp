/*
 * Reads files as raw bytes and cuts undo text into entries at blank lines.
 */
#include "TestFiles.h"

#include <fstream>
#include <sstream>

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> UndoFileEntries(const std::string& text) {
    std::vector<std::string> entries;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\n\n", at);
        // Keeps the first newline of the pair: "dn: a\n\ndn: b\n" gives "dn: a\n" and "dn: b\n".
        // The last piece runs to the end.
        std::string piece = text.substr(at, end == std::string::npos ? end : end + 1 - at);
        if (!piece.starts_with("version:") && !piece.starts_with("#")) {
            entries.push_back(piece);
        }
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return entries;
}
