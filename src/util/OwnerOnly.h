#pragma once
// Files and folders the program trusts only when nobody but their owner may change them, as
// ssh trusts its own: one check and one wording for each of them (password files, undo
// files and their folders).

#include <sys/stat.h>

#include <string>

// Why `path`, which is `what` ("the password file"), is not trusted: group or others hold
// one of the permission bits `closed` (read, write and search, or only write). Empty when
// they hold none.
std::string OpenToOthers(const std::string& path, const std::string& what, const struct stat& info,
                         mode_t closed);

// Why `path` is not trusted when a user other than the one running the program owns it;
// empty when that user owns it.
std::string OwnedByAnother(const std::string& path, const std::string& what,
                           const struct stat& info);
