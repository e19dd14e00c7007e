#pragma once
// The object classes both stores treat alike: those whose objects hold others, and the class
// an ancestor gets when no entry describes it (above a suffix or a server's base).

#include <string>

bool IsContainerClass(const std::string& baseClass);

// From the ancestor's naming attribute, in upper case.
std::string ImplicitClass(const std::string& type);
