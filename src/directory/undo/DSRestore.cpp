// Putting a deletion back: the entries of its undo file added again, parents before
// children, a line for each.

#include "DSUndo.h"
#include "D_NW.h"

bool DSRestoreEntries(TContextHandle ctx, const std::vector<TUndoEntry>& entries, bool dryRun,
                      TRestoreHook hook, void* userData) {
    bool restored = true;
    std::string text;
    // The file holds them in the order removed: children first.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        TNWCode code = dryRun ? 0 : DSAddEntry(ctx, entry->text);
        if (dryRun) {
            text = "Would restore " + entry->label;
        } else if (code == 0) {
            text = "Restored " + entry->label;
        } else {
            text = "Error restoring " + entry->label + " (" + NWErrorText(code) + ")";
            restored = false;
        }
        if (!hook(TRestoreLine{code, entry->label, text}, userData)) {
            break;
        }
    }
    return restored;
}
