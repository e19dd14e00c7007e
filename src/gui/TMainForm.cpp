/*
 * Builds the main window, fills it at start-up and holds back closing while work runs. The
 * constructor makes the controls and connects them, then FormCreate creates the context and lists
 * the trees, and ChangeTree goes on to fill the container page. These steps share NWContext, which
 * FormClose or the destructor frees.
 */
#include "TMainForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "D_NW.h"
#include "D_Util.h"
#include "InstalledFiles.h"
#include "NETWIN32.h"
#include "TComboBoxStrings.h"
#include "TPanel.h"
#include "TStatusBar.h"

const std::string HomePageAddress = TREEFELL_HOME_PAGE;

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    MainForm = this;
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    FormCreate();
}

TMainForm::~TMainForm() {
    // A window destroyed without being closed still gives its context back.
    if (NWContext != 0) {
        ClientFreeContext(NWContext);
    }
    if (MainForm == this) {
        MainForm = nullptr;
    }
}

void TMainForm::FormCreate() {
    LoadInformationText();
    StatusBar1->SetSimpleText(HomePageAddress);
    PageControl1->setCurrentWidget(TabSheet1);
    // Only the low 16 bits count as the result; on failure NWContext stays 0 and the tree list
    // empty.
    if ((InitNetWare() & 0xFFFF) != 0) {
        return;
    }
    ClientCreateContext(&NWContext);
    try {
        TComboBoxStrings trees(*ComboBoxTrees);
        NWEnumTrees(trees);
        if (trees.Count() > 0) {
            std::string primary;
            NWGetPrimaryTree(primary);
            ComboBoxTrees->setCurrentIndex(trees.IndexOf(primary));
            // Setting the index in code does not emit activated, so the listing is started here.
            ChangeTree();
        }
    } catch (...) {
        // Start-up goes on with whatever was filled before the failure.
    }
}

void TMainForm::LoadInformationText() {
    std::string fileName = ExeShippedFileWithExt("txt");
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        Memo1->appendPlainText(QString::fromStdString("Could not find " + fileName));
        return;
    }
    QString text = QString::fromUtf8(file.readAll());
    text.remove('\r');
    // A file holding "a\r\nb\r\n" shows as two lines, with no empty third.
    if (text.endsWith('\n')) {
        text.chop(1);
    }
    Memo1->setPlainText(text);
}

void TMainForm::FormClose() {
    ClientFreeContext(NWContext);
    // Zero keeps the destructor from freeing the context again.
    NWContext = 0;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (Working()) {
        closePending = true;
        StatusBar1->SetNotice(std::string("The window closes when the ") + workUnderWay + " ends.");
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::Panel4Resize() {
    EditMyName->resize(Panel4->width() - EditMyName->x() - 10, EditMyName->height());
    EditCurrentContainer->resize(Panel4->width() - EditCurrentContainer->x() - 10,
                                 EditCurrentContainer->height());
}

void TMainForm::StatusBar1Click() {
    if (StatusBar1->SimpleText() == HomePageAddress) {
        ShellOpen(HomePageAddress);
    }
}

TWorkScope::TWorkScope(TMainForm& form, const char* work) : owner(form) {
    // ChangeTree's scope encloses GetContainerInfo's: the depth goes 0, 1, 2, and only the first
    // step sets the text.
    if (owner.workDepth++ == 0) {
        owner.workUnderWay = work;
    }
}

TWorkScope::~TWorkScope() {
    // The depth is already 0 when close() re-enters closeEvent, so Working() is false there and
    // the close goes through.
    if (--owner.workDepth == 0 && owner.closePending) {
        owner.closePending = false;
        owner.close();
    }
}
