#pragma once
// Names for tests: as the program reads them from text, or part by part.

#include <initializer_list>
#include <string>
#include <utility>

#include "TDottedName.h"

// `text` as ParseDottedName reads it ("CN=x.OU=A.O=Acme"); empty when it reads nothing.
TDottedName Name(const std::string& text);

// Each part's type and value, from the object up.
TDottedName Name(std::initializer_list<std::pair<const char*, const char*>> parts);
