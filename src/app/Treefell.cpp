// The program block: one application, one main window, the message loop.

#include <QApplication>

#include "GuiPictures.h"
#include "TMainForm.h"
#include "TQtDesktop.h"

int main(int argc, char* argv[]) {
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
