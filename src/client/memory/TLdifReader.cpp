#include "TLdifReader.h"

#include <lber.h>
#include <ldif.h>

#include <algorithm>
#include <cstring>

namespace {

// "type:< url": the LDIF library would fetch the URL, reading any file a tree's LDIF names
// (or never ending on a device). Folded lines reach here with their breaks marked by '\r',
// which the library squeezes out before it looks for the '<'.
bool IsUrlValue(const char* line) {
    const char* colon = std::strchr(line, ':');
    if (colon == nullptr) {
        return false;
    }
    const char* value = colon + 1;
    while (*value == '\r') {
        ++value;
    }
    return *value == '<';
}

}  // namespace

TLdifReader::TLdifReader(const std::string& path) {
    file = ldif_open(path.c_str(), "r");
}

TLdifReader::~TLdifReader() {
    if (file != nullptr) {
        ldif_close(file);
    }
    ber_memfree(buffer);
}

bool TLdifReader::Next(std::vector<TLdifLine>& lines, std::string& problem) {
    lines.clear();
    problem.clear();
    if (ldif_read_record(file, &lineNumber, &buffer, &bufferSize) <= 0) {
        return false;
    }
    // The reader counts a record's closing blank line, but not an end of file.
    auto recordLines =
        static_cast<unsigned long>(std::count(buffer, buffer + strlen(buffer), '\n'));
    bool closedByBlankLine = feof(file->fp) == 0;
    recordLine = lineNumber + 1 - recordLines - (closedByBlankLine ? 1 : 0);

    char* next = buffer;
    while (char* line = ldif_getline(&next)) {
        if (IsUrlValue(line)) {
            problem = "a value given by URL (\":<\") is not read";
            return true;
        }
        berval type{};
        berval value{};
        int freeValue = 0;
        if (ldif_parse_line2(line, &type, &value, &freeValue) < 0) {
            problem = "a line cannot be parsed";
            return true;
        }
        lines.push_back(TLdifLine{
            std::string(type.bv_val, type.bv_len),
            value.bv_val != nullptr ? std::string(value.bv_val, value.bv_len) : std::string()});
        if (freeValue != 0) {
            ber_memfree(value.bv_val);
        }
    }
    return true;
}

long TLdifReader::EndOffset() const {
    return ftell(file->fp);
}

unsigned long TLdifReader::NulByteLine() {
    if (ftell(file->fp) < 0) {
        return 0;  // not a file that can be read twice; its reading goes on as before
    }
    unsigned long line = 1;
    unsigned long found = 0;
    char chunk[65536];
    size_t got = 0;
    while (found == 0 && (got = fread(chunk, 1, sizeof chunk, file->fp)) > 0) {
        const char* end = chunk + got;
        const char* nul = static_cast<const char*>(std::memchr(chunk, '\0', got));
        line += static_cast<unsigned long>(
            std::count(static_cast<const char*>(chunk), nul != nullptr ? nul : end, '\n'));
        found = nul != nullptr ? line : 0;
    }
    rewind(file->fp);
    return found;
}
