#pragma once
// Directory names in dotted form, most specific component first: typed
// ("CN=jsmith.OU=Sales.O=Acme") or typeless ("jsmith.Sales.Acme"). Inside a value a dot,
// backslash, plus or equals sign is escaped with a backslash. An unescaped plus joins the
// parts of a multi-valued component ("CN=a+UID=b.OU=X", typeless "a+b.X").

#include <string>
#include <string_view>
#include <vector>

#include "AsciiCase.h"
#include "NTypes.h"

struct TAva {
    std::string type;
    std::string value;
    bool operator==(const TAva&) const = default;
};

// The first part of a component, and the parts after it when it has several values. Either
// every part has a type or none has.
struct TRdn {
    std::string type;  // upper case; empty when the name left it out (matches any type)
    std::string value;
    std::vector<TAva> more = {};
    bool operator==(const TRdn&) const = default;
};

// Most specific component first; empty stands for "[Root]".
using TDottedName = std::vector<TRdn>;

// The longest full name the client handles, in typed form without its leading dot: it must
// fit, with its NUL, the 256-byte buffers names are handed out in. Every relative name is then
// shorter too, and no entry lies more than 64 levels down (a level takes at least "T=v.").
constexpr size_t kLongestFullName = 255;

// Parses components separated by unescaped dots (no leading dot). kErrBadName for an empty
// component, an empty value, a dangling backslash, or a component whose parts are typed
// and typeless at once.
TNWCode ParseDottedName(std::string_view text, TDottedName& name);

std::string FormatRdn(const TRdn& rdn, bool typeless);
// "[Root]" for the empty name.
std::string FormatDottedName(const TDottedName& name, bool typeless);
// FormatDottedName(name, typeless).size(), without making the text.
size_t FormattedSize(const TDottedName& name, bool typeless);

// The values of `rdn`, letter case and the order of a multi-valued component's parts ignored:
// equal for two components that a name without types cannot tell apart.
std::string RdnValueKey(const TRdn& rdn);
// The same with the types, which name one component.
std::string RdnTypedKey(const TRdn& rdn);
// Whether `given` (without types, or with them) names the component `actual`.
bool RdnFits(const TRdn& given, const TRdn& actual);
