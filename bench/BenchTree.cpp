/*
 * Builds the benchmark data as text in memory and writes an LDIF file first, then a small JSON
 * workstation file that names it. Containers are made level by level from Top down, so a parent's
 * record comes before its children's, and the lowest ones then share out the leaves. The counts
 * are taken as the records are made, and a write that fails anywhere makes the result false.
 */
#include "BenchTree.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr long kLeavesPerContainer = 1000;
constexpr long kFanOut = 20;  // sub-containers of each container above the lowest level

// The LDIF text in a buffer written out a megabyte at a time: a million records through
// stream operators would take longer than the deletion they are made for.
class TLdifOut {
public:
    explicit TLdifOut(std::FILE* file) : file(file) {}
    ~TLdifOut() { Flush(); }
    TLdifOut(const TLdifOut&) = delete;
    TLdifOut& operator=(const TLdifOut&) = delete;

    void Organization(const std::string& name) {
        text += "dn: o=" + name + "\nobjectClass: organization\no: " + name + "\n\n";
    }
    void Container(const std::string& dn, const std::string& name) {
        text += "dn: " + dn + "\nobjectClass: organizationalUnit\nou: " + name + "\n\n";
        Spill();
    }
    void Leaf(const std::string& container, long number) {
        std::string name = "u" + std::to_string(number);
        text += "dn: cn=" + name + "," + container + "\nobjectClass: inetOrgPerson\ncn: " + name +
                "\nsn: " + name + "\n\n";
        Spill();
    }
    // A failure stays in ok, so one met halfway through by Spill still shows in the last Flush.
    // With no text left it writes nothing and returns the result so far.
    bool Flush() {
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        text.clear();
        ok = ok && written;
        return ok;
    }

private:
    void Spill() {
        if (text.size() >= (1 << 20)) {
            Flush();
        }
    }

    std::FILE* file;
    std::string text;
    bool ok = true;
};

// unique_ptr does not call this for a null pointer, so a failed fopen closes nothing.
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

}  // namespace

bool WriteBenchTree(const std::string& folder, const TBenchTreeShape& shape,
                    TBenchTreeCounts& counts) {
    counts = TBenchTreeCounts{};
    TFile file(std::fopen((folder + "/tree.ldif").c_str(), "wb"));
    if (!file) {
        return false;
    }
    bool written = false;
    {
        // Has a block of its own because its destructor writes to the file, and so must run before
        // fclose.
        TLdifOut out(file.get());
        out.Organization("Bench");
        out.Leaf("o=Bench", 0);  // the user the workstation logs in as
        out.Container("ou=Top,o=Bench", "Top");

        // Each lowest container with its leaves makes about 1,001 objects; the levels above
        // grow by kFanOut until they can hold that many.
        long lowest =
            std::max(1L, (shape.objects - 1 + kLeavesPerContainer) / (kLeavesPerContainer + 1));
        std::vector<std::string> level = {"ou=Top,o=Bench"};
        // For 100,000 objects lowest is 100999 / 1001 = 100: one level of 20 containers is added,
        // and the loop ends because 20 * 20 = 400 is enough.
        for (int depth = 1; static_cast<long>(level.size()) * kFanOut < lowest; ++depth) {
            std::vector<std::string> next;
            for (const std::string& parent : level) {
                for (long i = 0; i < kFanOut; ++i) {
                    std::string name = "L" + std::to_string(depth) + "n" + std::to_string(i);
                    next.push_back("ou=" + name + "," + parent);
                    out.Container(next.back(), name);
                    ++counts.containers;
                }
            }
            level = std::move(next);
        }
        std::vector<std::string> bottom;
        for (long i = 0; i < lowest; ++i) {
            std::string name = "C" + std::to_string(i);
            // Dealt out to the parents in turn: with 20 of them, C0, C20 and C40 all go under the
            // first.
            bottom.push_back("ou=" + name + "," + level[static_cast<size_t>(i) % level.size()]);
            out.Container(bottom.back(), name);
            ++counts.containers;
        }
        // The leaves of one container follow each other, as in a server's export.
        long leaves = std::max(0L, shape.objects - 1 - counts.containers);
        long number = 1;
        for (long i = 0; i < lowest; ++i) {
            // The first containers take one leaf more when the division leaves a rest: 99,879
            // leaves over 100 containers give 999 to each of the first 79 and 998 to the others.
            long here = leaves / lowest + (i < leaves % lowest ? 1 : 0);
            for (long j = 0; j < here; ++j) {
                out.Leaf(bottom[static_cast<size_t>(i)], number++);
            }
            counts.leaves += here;
        }
        if (shape.listed > 0) {
            out.Container("ou=List,o=Bench", "List");
            for (long i = 0; i < shape.listed; ++i) {
                out.Leaf("ou=List,o=Bench", i);
            }
        }
        written = out.Flush();
    }
    // release() gives up ownership so that the file is closed once. fclose stands first in the
    // condition because it must run even after a failed write, and it can report a failure of its
    // own.
    written = std::fclose(file.release()) == 0 && written;

    TFile workstation(std::fopen((folder + "/workstation.json").c_str(), "wb"));
    if (!workstation) {
        return false;
    }
    std::string json = std::string(R"({"connections": [{"tree": ")") + kBenchTreeName +
                       R"(", "user": "u0.Bench", "primary": true}], "trees": {")" + kBenchTreeName +
                       R"(": {"ldif": "tree.ldif", "defaultContext": "Bench"}}})" + "\n";
    written = std::fwrite(json.data(), 1, json.size(), workstation.get()) == json.size() && written;
    return std::fclose(workstation.release()) == 0 && written;
}
