#pragma once
// Directory names in dotted form, most specific component first: typed
// ("CN=jsmith.OU=Sales.O=Acme") or typeless ("jsmith.Sales.Acme"). Inside a value a dot,
// backslash, plus or equals sign is escaped with a backslash.

#include <string>
#include <vector>

#include "NTypes.h"

struct TRdn {
    std::string type;  // upper case; empty when the name left it out (matches any type)
    std::string value;
};

// Most specific component first; empty stands for "[Root]".
using TDottedName = std::vector<TRdn>;

constexpr const char* kRootName = "[Root]";

// The longest full name the client handles, in typed form without its leading dot: it must
// fit, with its NUL, the 256-byte buffers names are handed out in. Every relative name is then
// shorter too, and no entry lies more than 64 levels down (a level takes at least "T=v.").
constexpr size_t kLongestFullName = 255;

// Parses components separated by unescaped dots (no leading dot). kErrBadName for an empty
// component, an empty value or a dangling backslash.
TNWCode ParseDottedName(const std::string& text, TDottedName& name);

std::string FormatRdn(const TRdn& rdn, bool typeless);
// "[Root]" for the empty name.
std::string FormatDottedName(const TDottedName& name, bool typeless);

std::string LowerAscii(std::string text);
