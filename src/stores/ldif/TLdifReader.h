#pragma once
// Reads an LDIF file record by record: records are split here (so that no "include:" line
// makes the reader open another file), their lines parsed with OpenLDAP's LDIF parser
// (folded lines joined, comments skipped, base64 values decoded). A plain record, every line
// "type: value" with nothing to unfold or decode, is parsed here to the same lines without it,
// since a file of a million records otherwise spends most of its reading there.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// The parsers that read records and DNs: the plain ones wherever they can, or OpenLDAP's and
// libldap's alone, which the plain ones are checked against.
enum class TLdifParsers { kPlainFirst, kGeneralOnly };

struct TLdifLine {
    std::string type;
    std::string value;
    bool operator==(const TLdifLine&) const = default;
};

// Opens `path` with `flags` (O_RDONLY, or O_RDWR | O_CREAT to make it with mode 0644) when
// it is a regular file, not a symbolic link. -1 otherwise, with `problem` ("cannot be
// opened: ...") and errno set; a FIFO or device is never waited on.
int OpenLdifFile(const std::string& path, int flags, std::string& problem);

// Parses the lines of one record (`record` is worked on in place): an empty result, or why
// the record is refused (a NUL byte, a value given by URL, a line that cannot be parsed).
std::string ParseLdifRecord(std::string& record, std::vector<TLdifLine>& lines);

// The lines of a plain record exactly as ParseLdifRecord gives them, without OpenLDAP's
// parser: each line "type: value" with a type of letters, digits, ";.-", no fold, comment,
// base64, URL, carriage return or NUL. False, `lines` then unspecified, for any other record.
bool ParsePlainLdifRecord(std::string_view record, std::vector<TLdifLine>& lines);
// One line of a plain record, without its line break, into lines[parsed] (added when there
// is none), `parsed` then counting it; false when the line is not plain. The reader parses
// each line so as it finds it, so that a record is gone through once.
bool ParsePlainLdifLine(std::string_view line, std::vector<TLdifLine>& lines, size_t& parsed);

class TLdifReader {
public:
    // Reads the whole file at `path`.
    explicit TLdifReader(const std::string& path);
    // Reads the open `file` (left open) from `offset`, which begins line `linesBefore` + 1.
    TLdifReader(int file, off_t offset, unsigned long linesBefore);
    ~TLdifReader();
    TLdifReader(const TLdifReader&) = delete;
    TLdifReader& operator=(const TLdifReader&) = delete;

    void UseParsers(TLdifParsers which) { parsers = which; }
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
    // The end of the line at `used` (after its line break, or the end of the file); false at
    // the end of the file.
    bool LineEnd(size_t& end);
    // Reads on into `buffer`, first dropping the bytes before `kept`.
    void Fill();

    int file = -1;
    bool ownsFile = false;
    TLdifParsers parsers = TLdifParsers::kPlainFirst;
    std::string openProblem;
    std::string buffer;  // the file's bytes from bufferOffset
    off_t bufferOffset = 0;
    size_t used = 0;  // in `buffer`: the bytes before it are read
    size_t kept = 0;  // in `buffer`: the start of the record being read
    bool atEnd = false;
    int readError = 0;
    std::string record;            // a record that is not plain, for OpenLDAP's parser
    unsigned long lineBreaks = 0;  // before `used`
    unsigned long recordLine = 0;
    off_t recordOffset = 0;
    off_t recordEnd = 0;
    off_t endOffset = 0;
    unsigned long endLine = 0;
    bool endsWithoutLineBreak = false;
};
