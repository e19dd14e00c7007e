/*
 * Gives the program its one current desktop: the one set with SetDesktop, or else a console
 * desktop built at the first call of Desktop().
 */
#include "ConsoleDesktop.h"
#include "TDesktop.h"

namespace {

TDesktop* installed = nullptr;

}  // namespace

const char* MsgKindTitle(TMsgKind kind) {
    switch (kind) {
        case TMsgKind::Warning:
            return "Warning";
        case TMsgKind::Error:
            return "Error";
        case TMsgKind::Information:
            return "Information";
        case TMsgKind::Confirmation:
            return "Confirmation";
    }
    // Reached only by a value outside the four kinds.
    return "Message";
}

TMsgAnswer TDesktop::DetailedMessageBox(TMsgKind kind, const std::string& text,
                                        const std::string& details, TMsgButtons buttons) {
    return MessageBox(kind, details.empty() ? text : text + "\n\n" + details, buttons);
}

TDesktop& Desktop() {
    static TConsoleDesktop console;
    return installed != nullptr ? *installed : console;
}

void SetDesktop(TDesktop* desktop) {
    // Only the pointer is kept, so the desktop must outlive its use; nullptr brings the console
    // one back.
    installed = desktop;
}
