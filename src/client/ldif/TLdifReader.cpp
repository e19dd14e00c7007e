/*
 * Splits a file into records at blank lines and has OpenLDAP's parser turn each into types and
 * values. Next gathers a record's text from ReadLine, which serves lines out of a chunk filled by
 * pread, and hands it to ParseLdifRecord. The place reached is always chunkOffset + chunkUsed,
 * from which the offsets handed out are taken; the descriptor's own position plays no part. Once
 * the end or a read error is met, atEnd stays set and no more is read.
 */
#include "TLdifReader.h"

#include <fcntl.h>
#include <lber.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    // In "cn::PGI=" the byte after the first colon is another colon, so a base64 value that
    // decodes to "<b" passes, while "cn:<b" is refused.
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

bool IsBlank(const std::string& line) {
    return line == "\n" || line == "\r\n";
}

}  // namespace

int OpenLdifFile(const std::string& path, int flags, std::string& problem) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
    int file = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (file < 0) {
        // errno is saved because building the message may change it, and callers get it back
        // beside `problem`.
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
    // The library works on C strings: a NUL byte would end the text early and lose the lines after
    // it unnoticed.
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
            // A reused string may still hold a value from an earlier record.
            line.value.clear();
        }
        // Only a value the library allocated is freed; otherwise it points into `record`, which is
        // why both parts are copied above.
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
    // Drops what is left of a longer record: after one of 9 lines, a record of 4 removes the last
    // 5.
    lines.resize(parsed);
    return problem;
}

TLdifReader::TLdifReader(const std::string& path) : ownsFile(true) {
    file = OpenLdifFile(path, O_RDONLY, openProblem);
}

// The end offset and line start at the given place, so they hold even before the first Next.
TLdifReader::TLdifReader(int file, off_t offset, unsigned long linesBefore)
    : file(file),
      chunkOffset(offset),
      lineBreaks(linesBefore),
      endOffset(offset),
      endLine(linesBefore) {}

TLdifReader::~TLdifReader() {
    if (ownsFile && file >= 0) {
        close(file);
    }
}

// One line with its line break (none at the end of a file that lacks it); false at the end.
bool TLdifReader::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        size_t lineEnd = chunk.find('\n', chunkUsed);
        if (lineEnd != std::string::npos) {
            line.append(chunk, chunkUsed, lineEnd + 1 - chunkUsed);
            chunkUsed = lineEnd + 1;
            return true;
        }
        // The line goes on past this chunk: in a file read from its start, a 20-byte line at
        // offset 65530 gets 6 bytes here and 14 from the chunk read at 65536. chunkOffset must
        // move on before the chunk is cleared, as it does so by the chunk's size.
        line.append(chunk, chunkUsed, std::string::npos);
        chunkOffset += static_cast<off_t>(chunk.size());
        chunk.clear();
        chunkUsed = 0;
        if (atEnd) {
            return !line.empty();
        }
        chunk.resize(kChunkSize);
        ssize_t got = -1;
        do {
            got = pread(file, chunk.data(), chunk.size(), chunkOffset);
        } while (got < 0 && errno == EINTR);
        readError = got < 0 ? errno : 0;
        chunk.resize(got > 0 ? static_cast<size_t>(got) : 0);
        atEnd = got <= 0;
    }
}

bool TLdifReader::Next(std::vector<TLdifLine>& lines, std::string& problem) {
    problem.clear();
    record.clear();
    endsWithoutLineBreak = false;
    bool found = false;
    bool leadingComment = false;
    std::string line;
    for (off_t lineStart = chunkOffset + static_cast<off_t>(chunkUsed); ReadLine(line);
         lineStart = chunkOffset + static_cast<off_t>(chunkUsed)) {
        unsigned long lineNumber = lineBreaks + 1;
        if (line.back() == '\n') {
            ++lineBreaks;
        }
        if (!found) {
            // Blank lines and comments before a record are no part of it.
            if (IsBlank(line)) {
                leadingComment = false;
                continue;
            }
            // A comment may be folded too: a line beginning with a space continues it as long as
            // no blank line has come between.
            if (line[0] == '#' || (leadingComment && line[0] == ' ')) {
                leadingComment = true;
                continue;
            }
            found = true;
            recordLine = lineNumber;
            recordOffset = lineStart;
        } else if (IsBlank(line)) {
            break;
        }
        record += line;
        recordEnd = chunkOffset + static_cast<off_t>(chunkUsed);
        // The break added here is only for the parser; recordEnd was already set from the file's
        // own bytes.
        if (line.back() != '\n') {
            endsWithoutLineBreak = true;
            record += '\n';
        }
    }
    // For "\ndn: a\n\n" read from the start, recordOffset is 1, recordEnd 7 and endOffset 8: the
    // closing blank line is passed but is not part of the record's length, 6.
    endOffset = chunkOffset + static_cast<off_t>(chunkUsed);
    endLine = lineBreaks;
    // A half-read record is not parsed. readError stays set, so each further call returns true
    // with this problem again, and a loop over Next must stop on it.
    if (readError != 0) {
        lines.clear();
        problem = std::string("the file cannot be read: ") + std::strerror(readError);
        return true;
    }
    if (!found) {
        lines.clear();
        return false;
    }
    // A problem leaves the lines parsed before it.
    problem = ParseLdifRecord(record, lines);
    return true;
}
