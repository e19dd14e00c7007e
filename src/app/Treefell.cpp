// The program block: one application, one main window, the message loop.

#include <QApplication>
#include <csignal>

#include "GuiPictures.h"
#include "TMainForm.h"
#include "TQtDesktop.h"

int main(int argc, char* argv[]) {
    // A write past the file-size limit fails as on a full disk, with its reason, rather than
    // ending the program in the middle of an undo file's entry.
    signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Treefell");
    QApplication::setApplicationDisplayName("Treefell");
    QApplication::setWindowIcon(ProgramIcon());

    TQtDesktop desktop;
    SetDesktop(&desktop);
    int result = 0;
    {
        TMainForm form;
        form.show();
        result = QApplication::exec();
    }
    SetDesktop(nullptr);
    return result;
}
