/*
 * Sorts object classes into containers and others, and picks an ancestor's class such that
 * IsContainerClass accepts each one it can return.
 */
#include "DirectoryClasses.h"

#include <algorithm>
#include <array>

#include "TDottedName.h"

bool IsContainerClass(const std::string& baseClass) {
    static const std::array<std::string, 6> kContainerClasses = {
        "organization", "organizationalunit", "domain", "country", "locality", "container"};
    // The table is in lower case, so "organizationalUnit" as ImplicitClass spells it is found too.
    std::string lower = LowerAscii(baseClass);
    return std::find(kContainerClasses.begin(), kContainerClasses.end(), lower) !=
           kContainerClasses.end();
}

std::string ImplicitClass(const std::string& type) {
    if (type == "DC") {
        return "domain";
    }
    if (type == "O") {
        return "organization";
    }
    if (type == "OU") {
        return "organizationalUnit";
    }
    if (type == "C") {
        return "country";
    }
    if (type == "L") {
        return "locality";
    }
    return "container";
}
