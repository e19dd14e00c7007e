#include "WalkDelete.h"

#include <cstring>

#include "BenchClient.h"
#include "BenchTree.h"
#include "D_NW.h"
#include "NETWIN32.h"
#include "TStringList.h"

namespace {

struct TWalkTarget {
    TStringList* list;
    bool containersWanted;
    int errors = 0;
};

void RemovingVisitor(const std::string& containerName, TNDSObj& rec, void* userData) {
    auto& target = *static_cast<TWalkTarget*>(userData);
    if (((rec.objectInfo.flags & kObjectIsContainer) != 0) != target.containersWanted) {
        return;
    }
    const char* baseClass = rec.objectInfo.baseClass;
    std::string label =
        std::string(baseClass, strnlen(baseClass, sizeof rec.objectInfo.baseClass)) + ": " +
        rec.objectName;
    TNWCode code = DSRemoveObject(rec.context, rec.objectName);
    if (code != 0) {
        ++target.errors;
        target.list->Add("Error deleting " + label + " (" + NWErrorText(code) + ")");
        return;
    }
    target.list->Add("Deleted " + label + containerName);
}

}  // namespace

TDeleteOutcome DeleteByWalk(const std::string& workstationPath) {
    TDeleteOutcome outcome;
    UseWorkstation(workstationPath);
    if ((InitNetWare() & 0xFFFF) != 0) {
        outcome.problem = "the client did not start";
        return outcome;
    }
    TContextHandle ctx = 0;
    ClientCreateContext(&ctx);
    DSChangeCurrentTree(ctx, kBenchTreeName);
    DSModifyContextFlags(ctx, "+", kFlagTypeless);
    DSSetRootContext(ctx);

    TStringList leaves;
    TStringList containers;
    TWalkTarget leafTarget{&leaves, false};
    TWalkTarget containerTarget{&containers, true};
    bool stop = false;
    TStopwatch stopwatch;
    DSWalkTree(ctx, kBenchSubtreeName, kWalkDescend, "", RemovingVisitor, stop, &leafTarget);
    DSWalkTree(ctx, kBenchSubtreeName, kWalkDescend, "", RemovingVisitor, stop, &containerTarget);
    outcome.finalRemoval = DSRemoveObject(ctx, kBenchSubtreeName);
    stopwatch.Stop(outcome);

    outcome.leafLines = leaves.Count();
    outcome.containerLines = containers.Count();
    outcome.errorLines = leafTarget.errors + containerTarget.errors;
    outcome.subtreeGone = !BenchSubtreeListed(ctx);
    ClientFreeContext(ctx);
    ForgetClient();
    return outcome;
}
