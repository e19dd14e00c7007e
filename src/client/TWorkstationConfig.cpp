/*
 * Reads the workstation file, which is JSON, into a TWorkstationConfig. ReadWorkstation takes in
 * the whole file, runs TStrictCheck over the text, parses it and hands the document to ReadShape,
 * whose helpers work down through connections, trees and faults. The helpers carry `where`, the
 * place of a value in the file, and throw a TShapeError naming it when the value has the wrong
 * shape. ReadWorkstation turns that, or a parser error, into a report, empties the config and
 * returns false. The functions at the end make the keys under which trees and faults are stored
 * and looked up.
 */
#include "internal/TWorkstationConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "ClientReport.h"

namespace {

using nlohmann::json;

// Carries what is wrong, and where in the file, up to ReadWorkstation.
struct TShapeError {
    std::string what;
};

// Null means the key is absent. A key given as JSON null yields a pointer to that null, so the
// caller's type check refuses it: "user": null is not a string.
const json* Member(const json& object, const char* key, const std::string& where) {
    if (!object.is_object()) {
        throw TShapeError{where + " is not an object"};
    }
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string Text(const json& value, const std::string& where) {
    if (!value.is_string()) {
        throw TShapeError{where + " is not a string"};
    }
    return value.get<std::string>();
}

// Only the keys an object may have: a misspelt one would be passed over in silence.
void CheckKeys(const json& object, std::initializer_list<const char*> known,
               const std::string& where) {
    if (!object.is_object()) {
        throw TShapeError{where + " is not an object"};
    }
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) ==
            known.end()) {
            throw TShapeError{where + "." + key + " is not a known setting"};
        }
    }
}

// An integer in [low, high]. The parser keeps non-negative numbers unsigned, so a huge one
// must not be read through a signed type, where it would wrap into range.
bool IntegerIn(const json& value, int64_t low, int64_t high) {
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        // The upper bound is tested first, so the cast to signed cannot wrap: 18446744073709551615
        // would otherwise turn into -1. `high` must not be negative, since its own cast would make
        // it a huge bound.
        return number <= static_cast<uint64_t>(high) && static_cast<int64_t>(number) >= low;
    }
    return value.is_number_integer() && value.get<int64_t>() >= low && value.get<int64_t>() <= high;
}

// A fault's code. 0 is refused: it would answer success for work that was never done.
TNWCode Code(const json& value, const std::string& where) {
    if (!IntegerIn(value, INT32_MIN, UINT32_MAX)) {
        throw TShapeError{where + " is not a 32-bit code"};
    }
    if (value.get<int64_t>() == 0) {
        throw TShapeError{where + " is 0, which is success and not a fault"};
    }
    // A code may be written signed or unsigned: -601 and 4294966695 end up as the same 32 bits.
    return static_cast<TNWCode>(static_cast<uint32_t>(value.get<int64_t>()));
}

TDottedName DottedName(const std::string& text, const std::string& where) {
    TDottedName name;
    // One leading dot is dropped, so ".Sales.Acme" reads as "Sales.Acme". Empty text, "." and
    // "[Root]" all give the empty name, which stands for the root; ParseDottedName alone would
    // refuse the first two.
    std::string body = !text.empty() && text[0] == '.' ? text.substr(1) : text;
    if (body.empty() || body == kRootName) {
        return name;
    }
    if (ParseDottedName(body, name) != 0) {
        throw TShapeError{where + ": \"" + text + "\" is not a dotted name"};
    }
    return name;
}

// Reads an object whose keys are dotted names; `read` turns each value into a T and gets the
// value's place for its messages.
template <typename T, typename Read>
void ReadTable(const json& table, const std::string& where,
               std::unordered_map<std::string, T>& into, Read read) {
    if (!table.is_object()) {
        throw TShapeError{where + " is not an object"};
    }
    for (const auto& [name, value] : table.items()) {
        std::string at = where + "." + name;
        // FaultKey drops types and letter case, so "CN=Jo.O=Acme" and ".jo.acme" are one object
        // and the second is refused rather than ignored.
        if (!into.emplace(FaultKey(DottedName(name, at)), read(value, at)).second) {
            throw TShapeError{at + " names an object given before"};
        }
    }
}

// Three faults are a single code for the whole tree; the others are tables with one entry per
// object, read by ReadTable.
TTreeFaults ReadTreeFaults(const json& faults, const std::string& where) {
    TTreeFaults result;
    if (!faults.is_object()) {
        throw TShapeError{where + " is not an object"};
    }
    for (const auto& [key, value] : faults.items()) {
        std::string at = where + "." + key;
        if (key == "changeTree") {
            result.changeTree = Code(value, at);
        } else if (key == "currentUser") {
            result.currentUser = Code(value, at);
        } else if (key == "defaultContext") {
            result.defaultContext = Code(value, at);
        } else if (key == "list") {
            ReadTable(value, at, result.list, Code);
        } else if (key == "remove") {
            ReadTable(value, at, result.remove, Code);
        } else if (key == "exitAfterRemove") {
            ReadTable(value, at, result.exitAfterRemove, [](const json& n, const std::string& nAt) {
                // An exit status keeps only 8 bits, and 0 would read as success.
                if (!IntegerIn(n, 1, 255)) {
                    throw TShapeError{nAt + " is not an exit status from 1 to 255"};
                }
                return static_cast<int>(n.get<int64_t>());
            });
        } else if (key == "nextObject") {
            ReadTable(value, at, result.nextObject, Code);
        } else if (key == "emptyBatch") {
            ReadTable(value, at, result.emptyBatch, [](const json& n, const std::string& nAt) {
                // The upper bound lets the number fit the int it is returned as.
                if (!IntegerIn(n, 2, INT_MAX)) {
                    throw TShapeError{nAt + " is not a batch number of 2 or more"};
                }
                return static_cast<int>(n.get<int64_t>());
            });
        } else {
            throw TShapeError{at + " is not a known fault"};
        }
    }
    return result;
}

bool Flag(const json& value, const std::string& where) {
    if (!value.is_boolean()) {
        throw TShapeError{where + " is not true or false"};
    }
    return value.get<bool>();
}

// A tree's "ldap" entry. Unknown keys are refused, so a misspelt setting (a CA file that is
// never used) cannot pass unnoticed.
TLdapConfig ReadLdapTree(const json& ldap, const std::string& where,
                         const std::filesystem::path& folder) {
    if (!ldap.is_object()) {
        throw TShapeError{where + " is not an object"};
    }
    TLdapConfig result;
    // A relative path is taken from the workstation file's folder, an absolute one stands as it
    // is. With the folder /etc/nw, "tls/../ca.pem" becomes /etc/nw/ca.pem. Empty text is refused
    // because joining it would name the folder itself.
    auto path = [&](const json& value, const std::string& at) {
        std::string file = Text(value, at);
        if (file.empty()) {
            throw TShapeError{at + " is empty"};
        }
        return (folder / file).lexically_normal().string();
    };
    for (const auto& [key, value] : ldap.items()) {
        std::string at = where + "." + key;
        if (key == "uri") {
            result.uri = Text(value, at);
        } else if (key == "bindDN") {
            result.bindDN = Text(value, at);
        } else if (key == "passwordFile") {
            result.passwordFile = path(value, at);
        } else if (key == "sasl") {
            std::string mechanism = Text(value, at);
            if (mechanism == "EXTERNAL") {
                result.sasl = TLdapSasl::External;
            } else if (mechanism == "GSSAPI") {
                result.sasl = TLdapSasl::Gssapi;
            } else {
                throw TShapeError{at +
                                  " is not \"EXTERNAL\" or \"GSSAPI\", the SASL mechanisms"
                                  " offered"};
            }
        } else if (key == "startTLS") {
            result.startTLS = Flag(value, at);
        } else if (key == "caFile") {
            result.caFile = path(value, at);
        } else if (key == "base") {
            result.base = Text(value, at);
        } else if (key == "pageSize") {
            // is_number_integer holds for unsigned numbers too; one beyond the signed range comes
            // out negative here and falls below 1.
            if (!value.is_number_integer() || value.get<int64_t>() < 1 ||
                value.get<int64_t>() > 100000) {
                throw TShapeError{at + " is not a page size from 1 to 100000"};
            }
            result.pageSize = static_cast<uint32_t>(value.get<int64_t>());
        } else if (key == "window") {
            if (!value.is_number_integer() || value.get<int64_t>() < 1 ||
                value.get<int64_t>() > 256) {
                throw TShapeError{at + " is not a window from 1 to 256 removals"};
            }
            result.window = static_cast<uint32_t>(value.get<int64_t>());
        } else {
            throw TShapeError{at + " is not a known setting"};
        }
    }
    std::string scheme = result.uri.substr(0, result.uri.find("://") + 3);
    if (scheme != "ldap://" && scheme != "ldaps://" && scheme != "ldapi://") {
        throw TShapeError{where + ".uri is not an ldap://, ldaps:// or ldapi:// address"};
    }
    // Checks that weigh one setting against another wait until the loop has ended, since the keys
    // may stand in any order.
    if (result.sasl != TLdapSasl::None && !result.bindDN.empty()) {
        throw TShapeError{where + " has both \"bindDN\" and \"sasl\""};
    }
    // Both set or both empty passes. An empty "bindDN" counts as not given, while an empty
    // "passwordFile" has already been refused by `path`.
    if (result.bindDN.empty() != result.passwordFile.empty()) {
        throw TShapeError{where + ": \"bindDN\" and \"passwordFile\" go together"};
    }
    // The service's principal is ldap/HOST, HOST as the address names it: a socket has none.
    if (result.sasl == TLdapSasl::Gssapi && scheme == "ldapi://") {
        throw TShapeError{where +
                          ": \"GSSAPI\" needs an ldap:// or ldaps:// address that names"
                          " the server's host"};
    }
    return result;
}

TTreeConfig ReadTree(const json& tree, const std::string& where,
                     const std::filesystem::path& folder) {
    TTreeConfig result;
    CheckKeys(tree, {"ldif", "ldap", "defaultContext", "faults"}, where);
    if (const json* ldif = Member(tree, "ldif", where)) {
        std::string file = Text(*ldif, where + ".ldif");
        // An empty "ldif" stays empty instead of becoming the folder; such a tree has no file, and
        // FilesApart passes over it.
        result.ldifPath = file.empty() ? file : (folder / file).lexically_normal().string();
    }
    if (const json* ldap = Member(tree, "ldap", where)) {
        // Tests the path and not the key, so an empty "ldif" may stand beside "ldap".
        if (!result.ldifPath.empty()) {
            throw TShapeError{where + " has both \"ldif\" and \"ldap\""};
        }
        result.ldap = ReadLdapTree(*ldap, where + ".ldap", folder);
    }
    if (const json* context = Member(tree, "defaultContext", where)) {
        std::string at = where + ".defaultContext";
        result.defaultContext = DottedName(Text(*context, at), at);
    }
    if (const json* faults = Member(tree, "faults", where)) {
        result.faults = ReadTreeFaults(*faults, where + ".faults");
    }
    return result;
}

TConnectionConfig ReadConnection(const json& connection, const std::string& where) {
    TConnectionConfig result;
    CheckKeys(connection, {"tree", "user", "primary"}, where);
    const json* tree = Member(connection, "tree", where);
    if (tree == nullptr) {
        throw TShapeError{where + " has no \"tree\""};
    }
    result.tree = Text(*tree, where + ".tree");
    if (const json* user = Member(connection, "user", where)) {
        std::string text = Text(*user, where + ".user");
        // Empty text leaves the user unset, and UsersOfTrees then passes over this connection.
        // "[Root]" is different: it sets a user whose name is empty.
        if (!text.empty()) {
            result.user = DottedName(text, where + ".user");
        }
    }
    if (const json* primary = Member(connection, "primary", where)) {
        if (!primary->is_boolean()) {
            throw TShapeError{where + ".primary is not true or false"};
        }
        result.primary = primary->get<bool>();
    }
    return result;
}

// Fills `config` as it goes, so a throw leaves it half filled; ReadWorkstation empties it then.
// `folder` is where relative paths in the tree entries start.
void ReadShape(const json& root, const std::filesystem::path& folder, TWorkstationConfig& config) {
    CheckKeys(root, {"connections", "trees", "faults", "undo"}, "the file");
    if (const json* undo = Member(root, "undo", "the file")) {
        if (!undo->is_boolean()) {
            throw TShapeError{"\"undo\" is not true or false"};
        }
        config.undo = undo->get<bool>();
    }
    if (const json* faults = Member(root, "faults", "the file")) {
        for (const auto& [key, value] : faults->items()) {
            if (key != "startClient") {
                throw TShapeError{"faults." + key + " is not a known fault"};
            }
            config.startFault = Code(value, "faults.startClient");
        }
    }
    const json* connections = Member(root, "connections", "the file");
    // The list must be there but may be empty.
    if (connections == nullptr || !connections->is_array()) {
        throw TShapeError{"\"connections\" is not a list"};
    }
    int primaries = 0;
    for (size_t i = 0; i < connections->size(); ++i) {
        config.connections.push_back(
            ReadConnection((*connections)[i], "connections[" + std::to_string(i) + "]"));
        primaries += config.connections.back().primary ? 1 : 0;
    }
    // No primary at all is accepted; two would leave open which connection's user wins in
    // UsersOfTrees.
    if (primaries > 1) {
        throw TShapeError{"more than one connection is primary"};
    }
    if (const json* trees = Member(root, "trees", "the file")) {
        if (!trees->is_object()) {
            throw TShapeError{"\"trees\" is not an object"};
        }
        for (const auto& [name, tree] : trees->items()) {
            TTreeConfig read = ReadTree(tree, "trees." + name, folder);
            // The name is kept as spelt, for messages, while the table goes by TreeKey: "ACME" and
            // "acme__" are the same tree, and the second is refused. ClientStart finds a
            // connection's entry by the same key.
            read.name = name;
            if (!config.trees.emplace(TreeKey(name), std::move(read)).second) {
                throw TShapeError{"trees." + name + " names a tree given before"};
            }
        }
    }
}

// What the parser lets through and this file refuses: a key given twice in one object (the
// parser would keep the last), a control character in any key or text (a NUL would cut a
// path short where the system reads it) and nesting deeper than the file's settings go, which
// would cost the parser and the places kept here without end. A pass of its own over the
// text, before the parse, since the parser's own hook costs time in proportion to the list an
// object closes in.
class TStrictCheck : public nlohmann::json_sax<json> {
public:
    // A callback that returns true lets the parser go on. Each value inside a list must pass
    // through Advance once, or the places named in later messages would be off.
    bool null() override { return Advance(); }
    bool boolean(bool) override { return Advance(); }
    bool number_integer(number_integer_t) override { return Advance(); }
    bool number_unsigned(number_unsigned_t) override { return Advance(); }
    bool number_float(number_float_t, const string_t&) override { return Advance(); }
    bool binary(binary_t&) override { return Advance(); }
    bool string(string_t& text) override {
        // Checked before Advance, while Place still names this text.
        CheckText(text, Place());
        return Advance();
    }
    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& text) override {
        TFrame& frame = frames.back();
        // The message names the object and not the key, which keeps the control character out of
        // the report.
        CheckText(text, (frame.where.empty() ? "the file" : frame.where) + " has a key that");
        // Set before the test for duplicates, because Place builds that message from it; the
        // values that follow take their place from it too.
        frame.key = text;
        if (!frame.keys.insert(text).second) {
            throw TShapeError{Place() + " is given twice"};
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;  // the parse that builds the document reports it
    }

private:
    // One object or list still open. `where` is its own place, empty for the outermost; `index`
    // counts in a list, while `key` and `keys` serve an object.
    struct TFrame {
        std::string where;
        bool array = false;
        size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };

    // Names the value being read: "trees.ACME.faults" inside objects, "connections[1]" inside a
    // list, and "connections[1].user" for a key of that list's second element.
    std::string Place() const {
        if (frames.empty()) {
            return "the file";
        }
        const TFrame& frame = frames.back();
        if (frame.array) {
            return frame.where + "[" + std::to_string(frame.index) + "]";
        }
        return frame.where.empty() ? frame.key : frame.where + "." + frame.key;
    }

    bool Open(bool array) {
        // Tested before the push, so eight levels may be open at once and the ninth is refused.
        if (frames.size() == kDeepest) {
            throw TShapeError{Place() + " is nested more than " + std::to_string(kDeepest) +
                              " levels deep, deeper than any setting"};
        }
        TFrame frame;
        // Place reads the enclosing frame, so it must be called before the new one is pushed.
        frame.where = Place();
        frame.array = array;
        frames.push_back(std::move(frame));
        return true;
    }

    bool Close() {
        // Popped first, so that Advance counts the closed object or list as one element of the
        // list around it: after the first connection closes, the index goes from 0 to 1.
        frames.pop_back();
        return Advance();
    }

    bool Advance() {
        if (!frames.empty() && frames.back().array) {
            ++frames.back().index;
        }
        return true;
    }

    // The parser lets only UTF-8 through, in which U+0080 to U+009F are 0xC2 0x80 to 0xC2 0x9F.
    static void CheckText(const std::string& text, const std::string& where) {
        for (size_t i = 0; i < text.size(); ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            // 0x100 lies outside the range of a byte and means that no control character was
            // found.
            unsigned control = c < 0x20 || c == 0x7F ? c : 0x100;
            // The pair 0xC2 0x85 is reported as U+0085. The same second byte after 0xC3 belongs to
            // a letter and passes.
            if (c == 0xC2 && i + 1 < text.size()) {
                auto next = static_cast<unsigned char>(text[i + 1]);
                control = next >= 0x80 && next <= 0x9F ? next : control;
            }
            if (control != 0x100) {
                // "U+" with four digits takes 7 bytes including the NUL; `control` never exceeds
                // 0x9F here.
                char code[8];
                std::snprintf(code, sizeof code, "U+%04X", control);
                throw TShapeError{where + " holds a control character (" + code + ")"};
            }
        }
    }

    // The settings go five levels deep: the file, trees, a tree, its faults, a fault table.
    static constexpr size_t kDeepest = 8;
    // The open objects and lists, outermost first; empty before the root opens and after it
    // closes.
    std::vector<TFrame> frames;
};

// The whole of a regular file. O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
bool ReadWhole(const std::string& path, std::string& text, std::string& problem) {
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    // Asking the open descriptor and not the path ensures that the file examined is the one read
    // below.
    if (file < 0 || fstat(file, &status) != 0) {
        // Taken before close, which may change errno.
        problem = std::strerror(errno);
        if (file >= 0) {
            close(file);
        }
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        close(file);
        problem = "not a regular file";
        return false;
    }
    // Once the file is known to be regular, the flag has done its work, and reads go back to
    // blocking ones.
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(file, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    // `text` may hold the beginning of the file when a read fails, so callers must go by the
    // result; a count of 0 means the end was reached.
    problem = count < 0 ? std::strerror(errno) : "";
    close(file);
    return count == 0;
}

}  // namespace

// On false the reason has been reported and `config` holds only its defaults, whatever had been
// read by then.
bool ReadWorkstation(const std::string& path, TWorkstationConfig& config) {
    config = TWorkstationConfig{};
    std::string text;
    std::string problem;
    if (!ReadWhole(path, text, problem)) {
        ClientReport(path + ": the workstation file cannot be read (" + problem + ")");
        return false;
    }
    try {
        TStrictCheck check;
        // The result is dropped on purpose: on bad syntax this pass just stops, and the parse
        // below throws the error with its message. It must come first, so that nesting is limited
        // before the document is built.
        json::sax_parse(text, &check);
        json root = json::parse(text);
        std::error_code error;
        // Made absolute, so that a bare file name still has a folder: "nw.json" started from
        // /home/work gives /home/work. The error_code form does not throw for a path that cannot
        // be resolved.
        ReadShape(root, std::filesystem::absolute(path, error).parent_path(), config);
        return true;
    } catch (const json::exception& error) {
        ClientReport(path + ": " + error.what());
    } catch (const TShapeError& error) {
        ClientReport(path + ": " + error.what);
    }
    config = TWorkstationConfig{};
    return false;
}

std::string TrimmedTreeName(const std::string& name) {
    // Cut to 32 characters first and stripped second, so underscores that the cut leaves at the
    // end go too: 30 letters followed by "__X" become the 30 letters. A name of nothing but
    // underscores ends up empty, and ClientStart connects no tree for it.
    std::string trimmed = name.substr(0, 32);
    while (!trimmed.empty() && trimmed.back() == '_') {
        trimmed.pop_back();
    }
    return trimmed;
}

std::string TreeKey(const std::string& name) {
    return LowerAscii(TrimmedTreeName(name));
}

// "CN=Jo.O=Acme" gives "jo.acme", and the root gives "[root]". Names that differ only in their
// types share a key, so a fault set for one applies to both.
std::string FaultKey(const TDottedName& name) {
    return LowerAscii(FormatDottedName(name, true));
}
