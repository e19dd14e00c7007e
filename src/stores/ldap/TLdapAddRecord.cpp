#include "TLdapAddRecord.h"

#include <sys/mman.h>
#include <unistd.h>

#include <unordered_map>

#include "EscapedText.h"
#include "TDottedName.h"
#include "ldif/LdifEntry.h"

namespace {

// The record's lines as the LDIF reader parses a file: the text is handed to it as one that
// lives only in memory.
bool ReadRecord(const std::string& record, std::vector<TLdifLine>& lines) {
    int file = memfd_create("ldif-record", MFD_CLOEXEC);
    if (file < 0) {
        return false;
    }
    // A file in memory takes a write whole, unless memory runs out.
    if (write(file, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
        close(file);
        return false;
    }
    std::string problem;
    std::vector<TLdifLine> more;
    TLdifReader reader(file, 0, 0);
    bool one = reader.Next(lines, problem) && problem.empty() && !reader.Next(more, problem) &&
               problem.empty();
    close(file);
    return one;
}

}  // namespace

TNWCode TLdapAddRecord::Parse(const std::string& record) {
    lines.clear();
    dn.clear();
    if (!ReadRecord(record, lines)) {
        return kErrStoreFailure;
    }
    // libldap would turn a DN that is not UTF-8 into an empty one.
    if (lines.empty() || LowerAscii(lines[0].type) != "dn" || lines[0].value.empty() ||
        !IsUtf8(lines[0].value)) {
        return kErrBadName;
    }
    dn = lines[0].value;
    size_t first = 1;
    if (lines.size() > 1 && LowerAscii(lines[1].type) == "changetype") {
        if (LowerAscii(lines[1].value) != "add") {
            return kErrStoreFailure;
        }
        first = 2;
    }
    std::unordered_map<std::string, size_t> slots;
    std::vector<std::vector<size_t>> byDescription;  // the lines of each description
    for (size_t i = first; i < lines.size(); ++i) {
        std::string key = LowerAscii(lines[i].type);
        if (key == "dn" || key == "changetype" || key == "control" ||
            !IsAttributeDescription(lines[i].type)) {
            return kErrStoreFailure;
        }
        auto [slot, added] = slots.emplace(std::move(key), byDescription.size());
        if (added) {
            byDescription.emplace_back();
        }
        byDescription[slot->second].push_back(i);
    }
    values.clear();
    for (TLdifLine& line : lines) {
        values.push_back(berval{line.value.size(), line.value.data()});
    }
    valueLists.assign(byDescription.size(), {});
    attributes.assign(byDescription.size(), LDAPMod{});
    mods.assign(byDescription.size() + 1, nullptr);
    for (size_t slot = 0; slot < byDescription.size(); ++slot) {
        for (size_t line : byDescription[slot]) {
            valueLists[slot].push_back(&values[line]);
        }
        valueLists[slot].push_back(nullptr);
        attributes[slot].mod_op = LDAP_MOD_ADD | LDAP_MOD_BVALUES;
        attributes[slot].mod_type = lines[byDescription[slot].front()].type.data();
        attributes[slot].mod_vals.modv_bvals = valueLists[slot].data();
        mods[slot] = &attributes[slot];
    }
    return 0;
}
