#pragma once
// The common form of a DN read without libldap: every RDN one "type=value" whose type is a
// name (a letter, then letters, digits and hyphens) and whose value holds only letters,
// digits, "-_.@" and inner blanks, joined by commas. Such a DN means the same to libldap,
// which a file of a million of them would otherwise spend most of its loading time in.

#include <string_view>

#include "TDottedName.h"

// False, with `name` left empty, for a DN in any other form: libldap reads that one. The
// components `name` holds are reused, so that a name of the same depth as the one before
// costs no allocation.
bool ParsePlainDn(std::string_view dn, TDottedName& name);
// The same when `name` holds ParsePlainDn(previous), which was true: a DN whose RDNs after the
// first are the previous one's, as a sibling's are, has only its first RDN read.
// `restAsBefore`: so it was.
bool ParsePlainDnAfter(std::string_view dn, std::string_view previous, TDottedName& name,
                       bool& restAsBefore);
