/*
 * Builds dotted names by parsing text, or by appending type and value pairs just as given,
 * unparsed.
 */
#include "TestNames.h"

TDottedName Name(const std::string& text) {
    TDottedName name;
    ParseDottedName(text, name);
    return name;
}

TDottedName Name(std::initializer_list<std::pair<const char*, const char*>> parts) {
    TDottedName name;
    for (const auto& [type, value] : parts) {
        name.push_back(TRdn{type, value});
    }
    return name;
}
