#include "BenchTree.h"

#include <fstream>
#include <vector>

namespace {

void WriteContainer(std::ofstream& out, const std::string& dn, const std::string& name) {
    out << "dn: " << dn << "\nobjectClass: organizationalUnit\nou: " << name << "\n\n";
}

void WriteLeaf(std::ofstream& out, const std::string& container, int number) {
    std::string name = "u" + std::to_string(number);
    out << "dn: cn=" << name << "," << container << "\nobjectClass: inetOrgPerson\ncn: " << name
        << "\nsn: " << name << "\n\n";
}

}  // namespace

TBenchTreeCounts WriteBenchTree(const std::string& folder, const TBenchTreeShape& shape) {
    std::ofstream out(folder + "/tree.ldif", std::ios::binary | std::ios::trunc);
    out << "dn: o=Bench\nobjectClass: organization\no: Bench\n\n"
        << "dn: cn=Admin,o=Bench\nobjectClass: inetOrgPerson\ncn: Admin\nsn: Admin\n\n";
    WriteContainer(out, "ou=Top,o=Bench", "Top");

    TBenchTreeCounts counts;
    std::vector<std::string> level = {"ou=Top,o=Bench"};
    for (int depth = 1; depth <= shape.levels; ++depth) {
        std::vector<std::string> next;
        for (const std::string& parent : level) {
            for (int i = 0; i < shape.fanOut; ++i) {
                std::string name = "L" + std::to_string(depth) + "n" + std::to_string(i);
                next.push_back("ou=" + name + "," + parent);
                WriteContainer(out, next.back(), name);
                ++counts.containers;
            }
        }
        level = std::move(next);
    }
    // Leaves go round the lowest containers, so each holds about the same number.
    int leaves = shape.objects - 1 - counts.containers;
    for (int i = 0; i < leaves; ++i) {
        WriteLeaf(out, level[i % level.size()], i);
        ++counts.leaves;
    }

    std::ofstream workstation(folder + "/workstation.json", std::ios::binary | std::ios::trunc);
    workstation << R"({"connections": [{"tree": ")" << kBenchTreeName
                << R"(", "user": "Admin.Bench", "primary": true}], "trees": {")" << kBenchTreeName
                << R"(": {"ldif": "tree.ldif", "defaultContext": "Bench"}}})"
                << "\n";
    return counts;
}
