/*
 * Turns the parsed lines of an LDIF record into a DN and a base class, and that DN into a dotted
 * name of bounded length. A refusal is a text, and an empty one means accepted: ReadLdifEntry puts
 * it in the entry, LdifEntryName returns it. Naming is a second step, taken on an entry whose DN
 * has already been read.
 */
#include "LdifEntry.h"

#include "LdapDn.h"

TLdifEntry ReadLdifEntry(const std::vector<TLdifLine>& lines, bool firstRecord) {
    TLdifEntry entry;
    std::string lastObjectClass;
    std::string structuralClass;
    size_t first = 0;
    // Only a first record may open with a version line; in a later one it fails the dn check
    // below.
    if (firstRecord && !lines.empty() && LowerAscii(lines[0].type) == "version") {
        first = 1;
    }
    if (first == lines.size()) {
        return entry;  // a version line alone
    }
    if (LowerAscii(lines[first].type) != "dn") {
        entry.problem = "the record does not begin with \"dn:\"";
        return entry;
    }
    entry.dn = lines[first].value;
    if (entry.dn.empty()) {
        entry.problem = "the DN is empty";
        return entry;
    }
    // Base64 can decode to a NUL byte that the record's text did not show, so the decoded values
    // are searched, the DN's included.
    for (size_t i = first; i < lines.size(); ++i) {
        if (lines[i].value.find('\0') != std::string::npos) {
            entry.problem = "the value of \"" + lines[i].type + "\" holds a NUL byte";
            return entry;
        }
    }
    for (size_t i = first + 1; i < lines.size(); ++i) {
        std::string type = LowerAscii(lines[i].type);
        if (type == "objectclass") {
            lastObjectClass = lines[i].value;
        } else if (type == "structuralobjectclass") {
            structuralClass = lines[i].value;
        } else if (type == "changetype" && LowerAscii(lines[i].value) != "add") {
            entry.problem = "a change record (changetype: " + lines[i].value + ") is no entry";
            return entry;
        }
    }
    // Each objectClass overwrites the one before, so "top" then "person" gives person; a
    // structuralObjectClass wins wherever it stands.
    entry.baseClass = !structuralClass.empty() ? structuralClass : lastObjectClass;
    if (entry.baseClass.empty()) {
        entry.problem = "the entry " + QuotedDn(entry.dn) + " has no objectClass";
    }
    return entry;
}

namespace {

// A DN this long cannot give a full name the client hands out, whatever its escapes; it is
// refused before it is parsed into as many components as it holds.
constexpr size_t kLongestDn = 16 * kLongestFullName;

std::string TooLong(const std::string& what, size_t length) {
    return what + " is " + std::to_string(length) + " bytes long; full names are at most " +
           std::to_string(kLongestFullName) + " bytes";
}

}  // namespace

// `name` counts only when the result is empty: a DN over kLongestDn leaves it as it was, while a
// full name found too long is already in it.
std::string LdifEntryName(const TLdifEntry& entry, TDottedName& name) {
    if (entry.dn.size() > kLongestDn) {
        return TooLong("the DN " + QuotedDn(entry.dn), entry.dn.size());
    }
    std::string problem;
    name = DnToDottedName(entry.dn, problem);
    if (!problem.empty()) {
        return problem;
    }
    if (size_t length = FormatDottedName(name, false).size(); length > kLongestFullName) {
        return TooLong("the full name of " + QuotedDn(entry.dn), length);
    }
    return problem;
}
