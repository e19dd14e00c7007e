/*
 * Turns stat data the caller has already fetched into a refusal text, or into an empty string when
 * there is nothing to object to.
 */
#include "OwnerOnly.h"

#include <unistd.h>

std::string OpenToOthers(const std::string& path, const std::string& what, const struct stat& info,
                         mode_t closed) {
    // The owner's bits are dropped from the mask, so a caller may pass 0777 and still only group
    // and others count.
    closed &= S_IRWXG | S_IRWXO;
    if ((info.st_mode & closed) == 0) {
        return "";
    }
    if ((closed & (S_IRGRP | S_IROTH)) != 0) {
        return path + ": " + what + " is open to group or others; allow only its owner (chmod 600)";
    }
    return path + ": " + what +
           " may be written by group or others; allow only its owner to write (chmod go-w)";
}

std::string OwnedByAnother(const std::string& path, const std::string& what,
                           const struct stat& info) {
    // The effective user is compared, so under set-uid it is the user the process acts as that
    // must own the file.
    if (info.st_uid == geteuid()) {
        return "";
    }
    return path + ": " + what + " belongs to another user (uid " + std::to_string(info.st_uid) +
           "); only the user's own is trusted";
}
