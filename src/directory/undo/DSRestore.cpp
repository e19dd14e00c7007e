// Putting a deletion back: the entries of its undo file added again, parents before
// children, a line for each.

#include <string_view>
#include <unordered_set>

#include "DSUndo.h"
#include "D_NW.h"

namespace {

// The "dn:" line of an entry's text, with the lines it is folded over.
std::string_view DnLines(const std::string& text) {
    size_t end = text.find('\n');
    while (end != std::string::npos && end + 1 < text.size() && text[end + 1] == ' ') {
        end = text.find('\n', end + 1);
    }
    return std::string_view(text).substr(0, end);
}

}  // namespace

bool DSRestoreEntries(TContextHandle ctx, const std::vector<TUndoEntry>& entries, bool dryRun,
                      TRestoreHook hook, void* userData) {
    bool restored = true;
    std::string text;
    std::unordered_set<std::string_view> taken;
    // The file holds them in the order removed: children first. An entry kept again later
    // (as its removal found it) stands in for the copy read before.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!taken.insert(DnLines(entry->text)).second) {
            continue;
        }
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
