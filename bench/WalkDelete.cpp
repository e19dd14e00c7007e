/*
 * Times one deletion of the benchmark subtree by calling the directory layer directly, with no
 * window. The client is started afresh on the given workstation file, DSDeleteSubtree reports its
 * lines to KeepLine, which gathers them in a TWalkTarget, and the totals are copied to the outcome
 * after the clock has stopped.
 */
#include "WalkDelete.h"

#include "BenchClient.h"
#include "BenchTree.h"
#include "D_NW.h"
#include "NETWIN32.h"
#include "TStringList.h"
#include "undo/DSUndo.h"

namespace {

struct TWalkTarget {
    TStringList leaves;
    TStringList containers;
    int errors = 0;
    TNWCode finalRemoval = -1;  // until the container itself is tried
};

bool KeepLine(const TDeleteLine& line, void* userData) {
    auto& target = *static_cast<TWalkTarget*>(userData);
    // The line for Top itself sets only finalRemoval, so it counts neither as a container line nor
    // as an error.
    if (line.step == TDeleteStep::Top) {
        target.finalRemoval = line.code;
        return true;
    }
    target.errors += line.code != 0 ? 1 : 0;
    (line.step == TDeleteStep::Leaf ? target.leaves : target.containers).Add(line.text);
    return true;
}

}  // namespace

TDeleteOutcome DeleteByWalk(const std::string& workstationPath) {
    TDeleteOutcome outcome;
    UseWorkstation(workstationPath);
    // Only the low 16 bits of the result decide whether the start failed.
    if ((InitNetWare() & 0xFFFF) != 0) {
        outcome.problem = "the client did not start";
        return outcome;
    }
    TContextHandle ctx = 0;
    ClientCreateContext(&ctx);
    DSChangeCurrentTree(ctx, kBenchTreeName);
    DSModifyContextFlags(ctx, "+", kFlagTypeless);
    DSSetRootContext(ctx);

    TWalkTarget target;
    TDeleteHooks hooks;
    hooks.line = KeepLine;
    bool stop = false;
    TStopwatch stopwatch;
    // An undo file as the window writes one, so that the two do the same work.
    TUndoFile undo;
    if (!DSOpenUndoFile(ctx, kBenchSubtreeName, "", false, undo, outcome.problem)) {
        ClientFreeContext(ctx);
        ForgetClient();
        return outcome;
    }
    DSDeleteSubtree(ctx, kBenchSubtreeName, 0, hooks, undo.IsOpen() ? &undo : nullptr, stop,
                    &target);
    stopwatch.Stop(outcome);

    outcome.finalRemoval = target.finalRemoval;
    outcome.leafLines = target.leaves.Count();
    outcome.containerLines = target.containers.Count();
    outcome.errorLines = target.errors;
    // Asked through ctx, so it has to come before the context is freed.
    outcome.subtreeGone = !BenchSubtreeListed(ctx);
    ClientFreeContext(ctx);
    ForgetClient();
    return outcome;
}
