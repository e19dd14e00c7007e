#pragma once
// The object classes of a server's schema, as far as a listing needs them: which classes are
// structural and which each one derives from. Read from the subschema entry's objectClasses
// values (RFC 4512 object class descriptions), which are a server's reply and so are read
// with bounds: a value that cannot be read is passed over.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TLdapSchema {
public:
    // Takes one description. False, and the schema as it was, when it is not one.
    bool AddClass(std::string_view description);

    // The entry's structural class, as the schema names it: of the entry's `classes`, the
    // structural one that none of its other classes derives from (the first of them in the
    // entry's order, should a faulty entry hold several). Empty when the schema knows no
    // structural class among them.
    std::string StructuralClass(const std::vector<std::string>& classes) const;

    bool Empty() const { return classes.empty(); }

    // What a schema holds at most, whatever the server sends.
    static constexpr size_t kMostClasses = 20000;
    static constexpr size_t kLongestDescription = 16384;

private:
    struct TClass {
        std::string name;                    // the first NAME, else the OID
        std::vector<std::string> superiors;  // lower case, names or OIDs
        bool structural = true;              // the kind when none is given
    };
    const TClass* Lookup(const std::string& nameOrOid) const;
    // Whether `base` is `derived` or one of the classes it derives from.
    bool DerivesFrom(const TClass& derived, const TClass& base) const;

    std::vector<TClass> classes;
    std::unordered_map<std::string, size_t> byName;  // lower-case NAMEs and the OID
    // StructuralClass's answers, by the entry's classes in lower case.
    mutable std::unordered_map<std::string, std::string> answers;
};
