#pragma once
// The workstation file: the connections in scan order, the trees they reach (an LDIF file
// and a default name context each) and the faults declared for tests.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "NTypes.h"
#include "TDottedName.h"
#include "TLdapConfig.h"

// Fault tables are keyed by FaultKey of an object's full name.
struct TTreeFaults {
    std::optional<TNWCode> changeTree;  // setting a context's tree to this one
    std::optional<TNWCode> currentUser;
    std::optional<TNWCode> defaultContext;
    std::unordered_map<std::string, TNWCode> list;
    std::unordered_map<std::string, TNWCode> remove;
    std::unordered_map<std::string, int> exitAfterRemove;  // object -> the exit status
    std::unordered_map<std::string, TNWCode> nextObject;
    std::unordered_map<std::string, int>
        emptyBatch;  // container -> the batch (from 2) that is empty
};

struct TTreeConfig {
    std::string name;                 // as the file gives it
    std::string ldifPath;             // absolute; empty for a tree without content
    std::optional<TLdapConfig> ldap;  // a tree on a directory server, in place of an LDIF file
    TDottedName defaultContext;
    TTreeFaults faults;
};

struct TConnectionConfig {
    std::string tree;  // as the connection reports it
    std::optional<TDottedName> user;
    bool primary = false;
};

struct TWorkstationConfig {
    std::optional<TNWCode> startFault;
    bool undo = true;  // deletions write undo files
    std::vector<TConnectionConfig> connections;
    std::map<std::string, TTreeConfig> trees;  // by TreeKey
};

// The workstation file: the one TREEFELL_WORKSTATION names, else the first that exists of
// workstation.json beside the program, $XDG_CONFIG_HOME/treefell/workstation.json (by
// default ~/.config/treefell/) and /etc/treefell/workstation.json; with none of them there,
// the one beside the program.
std::string WorkstationPath();
// The same search with the places given, for tests: an empty place is skipped.
std::string WorkstationPathFrom(const std::string& named, const std::string& programFolder,
                                const std::string& configHome, const std::string& home,
                                const std::string& systemFolder);

// False when the file cannot be read or has the wrong shape; the reason goes to standard
// error.
bool ReadWorkstation(const std::string& path, TWorkstationConfig& config);

// Tree names are compared as the directory layer shows them: at most 32 characters, without
// trailing underscores, ignoring case.
std::string TrimmedTreeName(const std::string& name);
std::string TreeKey(const std::string& name);

// Full names of objects are compared in typeless form, ignoring case.
std::string FaultKey(const TDottedName& name);
