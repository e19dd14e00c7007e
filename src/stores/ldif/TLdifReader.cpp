#include "TLdifReader.h"

#include <fcntl.h>
#include <lber.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

// ldif.h uses FILE without including its header.
#include <ldif.h>

namespace {

constexpr size_t kChunkSize = 64 * 1024;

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

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a device";
}

bool IsBlank(std::string_view line) {
    return line == "\n" || line == "\r\n";
}

// Looked up rather than worked out: every type of a million records goes through here.
constexpr std::array<bool, 256> kPlainTypeChars = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c) {
        plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == ';' || c == '.' || c == '-';
    }
    return plain;
}();

bool IsPlainTypeChar(char c) {
    return kPlainTypeChars[static_cast<unsigned char>(c)];
}

// Eight bytes at a time: a DN's value is long, and every value of a file is looked through.
// A word holds a zero byte exactly when (word - 0x01..01) & ~word & 0x80..80 is not zero; a
// carriage return is a zero byte of the word XOR 0x0d..0d.
bool WordHoldsCrOrNul(const char* bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    constexpr uint64_t kCrs = kOnes * '\r';
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    uint64_t crs = word ^ kCrs;
    return ((((word - kOnes) & ~word) | ((crs - kOnes) & ~crs)) & kHighs) != 0;
}

bool HoldsCrOrNul(std::string_view text) {
    constexpr size_t kWord = sizeof(uint64_t);
    if (text.size() < kWord) {
        return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\0'; });
    }
    for (size_t at = 0; at + kWord <= text.size(); at += kWord) {
        if (WordHoldsCrOrNul(text.data() + at)) {
            return true;
        }
    }
    // The last word overlaps the one before where the length is no multiple of eight.
    return text.size() % kWord != 0 && WordHoldsCrOrNul(text.data() + text.size() - kWord);
}

// `text` into `into`, copied straight over when the length is the same: the same line of the
// record before, mostly, whose string is reused.
void CopyInto(std::string& into, std::string_view text) {
    if (into.size() == text.size()) {
        std::memcpy(into.data(), text.data(), text.size());
    } else {
        into.assign(text);
    }
}

}  // namespace

int OpenLdifFile(const std::string& path, int flags, std::string& problem) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    int file = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (file < 0) {
        int error = errno;
        problem = error == ELOOP ? "cannot be opened: it is a symbolic link, which is not followed"
                                 : std::string("cannot be opened: ") + std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat status {};
    if (fstat(file, &status) != 0) {
        int error = errno;
        problem = std::string("cannot be opened: ") + std::strerror(error);
        close(file);
        errno = error;
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = std::string("cannot be opened: it is ") + KindOf(status.st_mode) +
                  ", not a regular file";
        close(file);
        errno = EINVAL;
        return -1;
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return file;
}

namespace {

// The strings of `lines` are reused; `parsed` counts those filled.
std::string ParseInto(std::string& record, std::vector<TLdifLine>& lines, size_t& parsed) {
    if (record.find('\0') != std::string::npos) {
        return "the record holds a NUL byte, which is no LDIF text";
    }
    char* next = record.data();
    while (char* text = ldif_getline(&next)) {
        if (IsUrlValue(text)) {
            return "a value given by URL (\":<\") is not read";
        }
        berval type{};
        berval value{};
        int freeValue = 0;
        if (ldif_parse_line2(text, &type, &value, &freeValue) < 0) {
            return "a line cannot be parsed";
        }
        if (parsed == lines.size()) {
            lines.emplace_back();
        }
        TLdifLine& line = lines[parsed++];
        line.type.assign(type.bv_val, type.bv_len);
        if (value.bv_val != nullptr) {
            line.value.assign(value.bv_val, value.bv_len);
        } else {
            line.value.clear();
        }
        if (freeValue != 0) {
            ber_memfree(value.bv_val);
        }
    }
    return "";
}

}  // namespace

std::string ParseLdifRecord(std::string& record, std::vector<TLdifLine>& lines) {
    size_t parsed = 0;
    std::string problem = ParseInto(record, lines, parsed);
    lines.resize(parsed);
    return problem;
}

namespace {

// What isspace() calls blank, asked only of bytes that are not plainly one or the other.
bool IsBlankBeforeValue(char c) {
    if (c == ' ') {
        return true;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return false;
    }
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool ParsePlainLdifLine(std::string_view line, std::vector<TLdifLine>& lines, size_t& parsed) {
    // A first byte that is no type's: a fold, a comment, a blank the parser would skip.
    if (line.empty() || !IsPlainTypeChar(line[0])) {
        return false;
    }
    size_t colon = 1;
    while (colon < line.size() && IsPlainTypeChar(line[colon])) {
        ++colon;
    }
    // Base64 ("::") and URL (":<") values are the parser's.
    if (colon == line.size() || line[colon] != ':' ||
        (colon + 1 < line.size() && (line[colon + 1] == ':' || line[colon + 1] == '<'))) {
        return false;
    }
    // The parser skips what isspace() calls blank before a value, and takes every carriage
    // return out of the line; a NUL ends its line early.
    size_t value = colon + 1;
    while (value < line.size() && IsBlankBeforeValue(line[value])) {
        ++value;
    }
    std::string_view text = line.substr(value);
    if (HoldsCrOrNul(text)) {
        return false;
    }
    if (parsed == lines.size()) {
        lines.emplace_back();
    }
    TLdifLine& parsedLine = lines[parsed++];
    CopyInto(parsedLine.type, line.substr(0, colon));
    CopyInto(parsedLine.value, text);
    return true;
}

bool ParsePlainLdifRecord(std::string_view record, std::vector<TLdifLine>& lines) {
    size_t parsed = 0;
    for (size_t at = 0; at < record.size();) {
        size_t end = record.find('\n', at);
        if (end == std::string_view::npos) {
            end = record.size();
        }
        if (!ParsePlainLdifLine(record.substr(at, end - at), lines, parsed)) {
            return false;
        }
        at = end + 1;
    }
    lines.resize(parsed);
    return true;
}

TLdifReader::TLdifReader(const std::string& path) : ownsFile(true) {
    file = OpenLdifFile(path, O_RDONLY, openProblem);
}

TLdifReader::TLdifReader(int file, off_t offset, unsigned long linesBefore)
    : file(file),
      bufferOffset(offset),
      lineBreaks(linesBefore),
      endOffset(offset),
      endLine(linesBefore) {}

TLdifReader::~TLdifReader() {
    if (ownsFile && file >= 0) {
        close(file);
    }
}

void TLdifReader::Fill() {
    // What is dropped is read already; what stays is one record at most.
    buffer.erase(0, kept);
    bufferOffset += static_cast<off_t>(kept);
    used -= kept;
    kept = 0;
    size_t have = buffer.size();
    buffer.resize(have + kChunkSize);
    ssize_t got = -1;
    do {
        got =
            pread(file, buffer.data() + have, kChunkSize, bufferOffset + static_cast<off_t>(have));
    } while (got < 0 && errno == EINTR);
    readError = got < 0 ? errno : 0;
    buffer.resize(have + (got > 0 ? static_cast<size_t>(got) : 0));
    atEnd = got <= 0;
}

bool TLdifReader::LineEnd(size_t& end) {
    size_t searched = used;  // no line break before it
    for (;;) {
        size_t lineBreak = buffer.find('\n', searched);
        if (lineBreak != std::string::npos) {
            end = lineBreak + 1;
            return true;
        }
        if (atEnd) {
            end = buffer.size();
            return end > used;
        }
        searched = buffer.size() - kept;  // where the buffer's end will be once Fill drops
        Fill();
    }
}

bool TLdifReader::Next(std::vector<TLdifLine>& lines, std::string& problem) {
    problem.clear();
    endsWithoutLineBreak = false;
    bool found = false;
    bool leadingComment = false;
    // Each line is parsed as a plain one as it is found, while the record is plain so far.
    bool plain = parsers == TLdifParsers::kPlainFirst;
    size_t parsed = 0;
    size_t end = 0;
    kept = used;
    while (LineEnd(end)) {
        std::string_view line(buffer.data() + used, end - used);
        unsigned long lineNumber = lineBreaks + 1;
        if (line.back() == '\n') {
            ++lineBreaks;
        }
        if (!found) {
            // Blank lines and comments before a record are no part of it.
            if (IsBlank(line) || line[0] == '#' || (leadingComment && line[0] == ' ')) {
                leadingComment = !IsBlank(line);
                used = end;
                kept = used;
                continue;
            }
            found = true;
            recordLine = lineNumber;
            recordOffset = bufferOffset + static_cast<off_t>(used);
        } else if (IsBlank(line)) {
            used = end;
            break;
        }
        used = end;
        recordEnd = bufferOffset + static_cast<off_t>(used);
        if (line.back() != '\n') {
            endsWithoutLineBreak = true;
        } else {
            line.remove_suffix(1);
        }
        plain = plain && ParsePlainLdifLine(line, lines, parsed);
    }
    endOffset = bufferOffset + static_cast<off_t>(used);
    endLine = lineBreaks;
    if (readError != 0) {
        lines.clear();
        problem = std::string("the file cannot be read: ") + std::strerror(readError);
        return true;
    }
    if (!found) {
        lines.clear();
        return false;
    }
    if (plain) {
        lines.resize(parsed);
        return true;
    }
    record.assign(buffer.data() + (recordOffset - bufferOffset), RecordLength());
    if (endsWithoutLineBreak) {
        record += '\n';
    }
    // A problem leaves the lines parsed before it.
    problem = ParseLdifRecord(record, lines);
    return true;
}
