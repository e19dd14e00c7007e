#pragma once
// Reads an LDIF file record by record with OpenLDAP's LDIF reader: folded lines joined,
// comments skipped, base64 values decoded.

#include <string>
#include <vector>

struct LDIFFP;

struct TLdifLine {
    std::string type;
    std::string value;
};

class TLdifReader {
public:
    explicit TLdifReader(const std::string& path);
    ~TLdifReader();
    TLdifReader(const TLdifReader&) = delete;
    TLdifReader& operator=(const TLdifReader&) = delete;

    bool IsOpen() const { return file != nullptr; }
    // The next record's lines; false at the end of the file. A line that cannot be parsed
    // ends the record's lines early and sets `problem`.
    bool Next(std::vector<TLdifLine>& lines, std::string& problem);
    unsigned long RecordLine() const { return recordLine; }  // the last record's first line
    long EndOffset() const;  // the file offset just after the last record read
    // The line of the file's first NUL byte, 0 when it holds none (the LDIF library would
    // end the line there and join the next lines to it) or cannot be read twice; reading
    // starts again at the top.
    unsigned long NulByteLine();

private:
    LDIFFP* file = nullptr;
    char* buffer = nullptr;
    int bufferSize = 0;
    unsigned long lineNumber = 0;
    unsigned long recordLine = 0;
};
