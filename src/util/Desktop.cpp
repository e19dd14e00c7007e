#include "ConsoleDesktop.h"
#include "TDesktop.h"

namespace {

TDesktop* installed = nullptr;

}  // namespace

TDesktop& Desktop() {
    static TConsoleDesktop console;
    return installed != nullptr ? *installed : console;
}

void SetDesktop(TDesktop* desktop) {
    installed = desktop;
}
