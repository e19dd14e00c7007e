#pragma once
// Reads an LDIF file record by record: records are split here (so that no "include:" line
// makes the reader open another file), their lines parsed with OpenLDAP's LDIF parser
// (folded lines joined, comments skipped, base64 values decoded).

#include <sys/types.h>

#include <string>
#include <vector>

struct TLdifLine {
    std::string type;
    std::string value;
};

// Opens `path` with `flags` (O_RDONLY, or O_RDWR | O_CREAT to make it with mode 0644) when
// it is a regular file, not a symbolic link. -1 otherwise, with `problem` ("cannot be
// opened: ...") and errno set; a FIFO or device is never waited on.
int OpenLdifFile(const std::string& path, int flags, std::string& problem);

// Parses the lines of one record (`record` is worked on in place): an empty result, or why
// the record is refused (a NUL byte, a value given by URL, a line that cannot be parsed).
std::string ParseLdifRecord(std::string& record, std::vector<TLdifLine>& lines);

class TLdifReader {
public:
    // Reads the whole file at `path`.
    explicit TLdifReader(const std::string& path);
    // Reads the open `file` (left open) from `offset`, which begins line `linesBefore` + 1.
    TLdifReader(int file, off_t offset, unsigned long linesBefore);
    ~TLdifReader();
    TLdifReader(const TLdifReader&) = delete;
    TLdifReader& operator=(const TLdifReader&) = delete;

    bool IsOpen() const { return file >= 0; }
    const std::string& OpenProblem() const { return openProblem; }
    int File() const { return file; }
    // The next record's lines; false at the end of the file. A line that cannot be parsed
    // ends the record's lines early and sets `problem`. The strings of `lines` are reused,
    // so that a file of many records is not a heap allocation per line.
    bool Next(std::vector<TLdifLine>& lines, std::string& problem);
    unsigned long RecordLine() const { return recordLine; }  // the last record's first line
    // Where the last record lies in the file: the offset of its first line, and its bytes up
    // to the end of its last line.
    off_t RecordOffset() const { return recordOffset; }
    size_t RecordLength() const { return static_cast<size_t>(recordEnd - recordOffset); }
    off_t EndOffset() const { return endOffset; }  // just after the last record and its blank line
    unsigned long EndLine() const { return endLine; }  // the lines before EndOffset
    // The last record read ends the file without a line break: a writer may have been
    // stopped in the middle of it.
    bool EndsWithoutLineBreak() const { return endsWithoutLineBreak; }
    bool ReadFailed() const { return readError != 0; }

private:
    bool ReadLine(std::string& line);
    // Parses `record` into the first lines of `lines`, `parsed` of them; the problem or "".

    int file = -1;
    bool ownsFile = false;
    std::string openProblem;
    std::string chunk;  // read ahead of the current line
    size_t chunkUsed = 0;
    off_t chunkOffset = 0;  // where `chunk` begins in the file
    bool atEnd = false;
    int readError = 0;
    std::string record;
    unsigned long lineBreaks = 0;  // before the current line
    unsigned long recordLine = 0;
    off_t recordOffset = 0;
    off_t recordEnd = 0;
    off_t endOffset = 0;
    unsigned long endLine = 0;
    bool endsWithoutLineBreak = false;
};
