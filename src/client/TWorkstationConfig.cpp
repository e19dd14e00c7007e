#include "TWorkstationConfig.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using nlohmann::json;

// Carries what is wrong, and where in the file, up to ReadWorkstation.
struct TShapeError {
    std::string what;
};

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

// A fault's code. 0 is refused: it would answer success for work that was never done.
TNWCode Code(const json& value, const std::string& where) {
    if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
        value.get<int64_t>() > UINT32_MAX) {
        throw TShapeError{where + " is not a 32-bit code"};
    }
    if (value.get<int64_t>() == 0) {
        throw TShapeError{where + " is 0, which is success and not a fault"};
    }
    return static_cast<TNWCode>(static_cast<uint32_t>(value.get<int64_t>()));
}

TDottedName DottedName(const std::string& text, const std::string& where) {
    TDottedName name;
    std::string body = !text.empty() && text[0] == '.' ? text.substr(1) : text;
    if (body.empty() || body == kRootName) {
        return name;
    }
    if (ParseDottedName(body, name) != 0) {
        throw TShapeError{where + ": \"" + text + "\" is not a dotted name"};
    }
    return name;
}

template <typename T, typename Read>
void ReadTable(const json& table, const std::string& where,
               std::unordered_map<std::string, T>& into, Read read) {
    if (!table.is_object()) {
        throw TShapeError{where + " is not an object"};
    }
    for (const auto& [name, value] : table.items()) {
        std::string at = where + "." + name;
        into[FaultKey(DottedName(name, at))] = read(value, at);
    }
}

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
        } else if (key == "nextObject") {
            ReadTable(value, at, result.nextObject, Code);
        } else if (key == "emptyBatch") {
            ReadTable(value, at, result.emptyBatch, [](const json& n, const std::string& nAt) {
                if (!n.is_number_integer() || n.get<int64_t>() < 2 || n.get<int64_t>() > INT_MAX) {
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
            if (Text(value, at) != "EXTERNAL") {
                throw TShapeError{at + " is not \"EXTERNAL\", the one SASL mechanism offered"};
            }
            result.saslExternal = true;
        } else if (key == "startTLS") {
            result.startTLS = Flag(value, at);
        } else if (key == "caFile") {
            result.caFile = path(value, at);
        } else if (key == "base") {
            result.base = Text(value, at);
        } else if (key == "pageSize") {
            if (!value.is_number_integer() || value.get<int64_t>() < 1 ||
                value.get<int64_t>() > 100000) {
                throw TShapeError{at + " is not a page size from 1 to 100000"};
            }
            result.pageSize = static_cast<uint32_t>(value.get<int64_t>());
        } else {
            throw TShapeError{at + " is not a known setting"};
        }
    }
    std::string scheme = result.uri.substr(0, result.uri.find("://") + 3);
    if (scheme != "ldap://" && scheme != "ldaps://" && scheme != "ldapi://") {
        throw TShapeError{where + ".uri is not an ldap://, ldaps:// or ldapi:// address"};
    }
    if (result.saslExternal && !result.bindDN.empty()) {
        throw TShapeError{where + " has both \"bindDN\" and \"sasl\""};
    }
    if (result.bindDN.empty() != result.passwordFile.empty()) {
        throw TShapeError{where + ": \"bindDN\" and \"passwordFile\" go together"};
    }
    return result;
}

TTreeConfig ReadTree(const json& tree, const std::string& where,
                     const std::filesystem::path& folder) {
    TTreeConfig result;
    if (const json* ldif = Member(tree, "ldif", where)) {
        std::string file = Text(*ldif, where + ".ldif");
        result.ldifPath = file.empty() ? file : (folder / file).lexically_normal().string();
    }
    if (const json* ldap = Member(tree, "ldap", where)) {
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
    const json* tree = Member(connection, "tree", where);
    if (tree == nullptr) {
        throw TShapeError{where + " has no \"tree\""};
    }
    result.tree = Text(*tree, where + ".tree");
    if (const json* user = Member(connection, "user", where)) {
        std::string text = Text(*user, where + ".user");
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

void ReadShape(const json& root, const std::filesystem::path& folder, TWorkstationConfig& config) {
    if (const json* faults = Member(root, "faults", "the file")) {
        for (const auto& [key, value] : faults->items()) {
            if (key != "startClient") {
                throw TShapeError{"faults." + key + " is not a known fault"};
            }
            config.startFault = Code(value, "faults.startClient");
        }
    }
    const json* connections = Member(root, "connections", "the file");
    if (connections == nullptr || !connections->is_array()) {
        throw TShapeError{"\"connections\" is not a list"};
    }
    int primaries = 0;
    for (size_t i = 0; i < connections->size(); ++i) {
        config.connections.push_back(
            ReadConnection((*connections)[i], "connections[" + std::to_string(i) + "]"));
        primaries += config.connections.back().primary ? 1 : 0;
    }
    if (primaries > 1) {
        throw TShapeError{"more than one connection is primary"};
    }
    if (const json* trees = Member(root, "trees", "the file")) {
        if (!trees->is_object()) {
            throw TShapeError{"\"trees\" is not an object"};
        }
        for (const auto& [name, tree] : trees->items()) {
            if (!config.trees.emplace(TreeKey(name), ReadTree(tree, "trees." + name, folder))
                     .second) {
                throw TShapeError{"trees." + name + " names a tree given before"};
            }
        }
    }
}

}  // namespace

std::string WorkstationPath() {
    if (const char* path = std::getenv("TREEFELL_WORKSTATION"); path != nullptr && *path != 0) {
        return path;
    }
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / "workstation.json").string();
}

bool ReadWorkstation(const std::string& path, TWorkstationConfig& config) {
    config = TWorkstationConfig{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": the workstation file cannot be read" << std::endl;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        json root = json::parse(text.str());
        std::error_code error;
        ReadShape(root, std::filesystem::absolute(path, error).parent_path(), config);
        return true;
    } catch (const json::exception& error) {
        std::cerr << path << ": " << error.what() << std::endl;
    } catch (const TShapeError& error) {
        std::cerr << path << ": " << error.what << std::endl;
    }
    config = TWorkstationConfig{};
    return false;
}

std::string TrimmedTreeName(const std::string& name) {
    std::string trimmed = name.substr(0, 32);
    while (!trimmed.empty() && trimmed.back() == '_') {
        trimmed.pop_back();
    }
    return trimmed;
}

std::string TreeKey(const std::string& name) {
    return LowerAscii(TrimmedTreeName(name));
}

std::string FaultKey(const TDottedName& name) {
    return LowerAscii(FormatDottedName(name, true));
}
