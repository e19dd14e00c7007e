#pragma once
// The one main window: three pages (information, choosing tree and container, deleting)
// and a status bar that doubles as the home-page link.

#include <QMainWindow>
#include <string>

#include "NTypes.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TListBox;
class TPanel;
class TSplitter;
class TStatusBar;

extern const std::string HomePageAddress;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window's state between events.
    TContextHandle NWContext = 0;
    std::string SelectedContainer;
    bool StopFlag = false;  // handed to the deletion; raised when its undo file takes no more

    // Controls, named as on the form.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QLabel* Panel1;
    QPlainTextEdit* Memo1;
    QWidget* TabSheet2;
    TPanel* Panel4;
    QComboBox* ComboBoxTrees;
    QLineEdit* EditMyName;
    QLabel* Label1;
    QLineEdit* EditCurrentContainer;
    QFrame* Panel3;
    TListBox* ListBoxContainers;
    TSplitter* Splitter1;
    TListBox* ListBoxObjects;
    QWidget* TabSheet3;
    TPanel* Panel5;
    QLabel* LabelQuestion;
    QPushButton* BitBtnDelete;
    QFrame* Panel2;
    TListBox* ListBoxCont;
    TSplitter* Splitter2;
    TListBox* ListBoxLeaf;
    TStatusBar* StatusBar1;

    // Whether a listing or a deletion is under way.
    bool Working() const { return workDepth > 0; }

public slots:
    void FormCreate();
    void FormClose();
    void Panel4Resize();
    void Panel5Resize();
    void ChangeTree();
    void GetContainerInfo();
    void ListBoxContainersClick();
    void ListBoxContainersDblClick();
    void ContainerSelected();
    void BitBtnDeleteClick();
    void StatusBar1Click();

protected:
    // A close asked for while work runs waits until the work ends: the walks and listings
    // use the main context, which closing frees.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TWorkScope;

    void CreateControls();
    void CreateInfoPage();
    void CreateSelectPage();
    void CreateDeletePage();
    void SetTabOrder();
    void ConnectHandlers();
    void LoadInformationText();
    // The container box's text as a name: what the window showed, or what the user typed.
    std::string CurrentContainerText() const;

    // The question of the third page as one line; Panel5Resize lays it out to the panel.
    QString question;
    int workDepth = 0;
    const char* workUnderWay = "";  // what the outermost work scope waits for
    bool closePending = false;
};

// Marks the window busy for the scope's lifetime; a close asked for meanwhile happens when
// the outermost scope ends, and the status bar says so, naming `work` ("listing",
// "deletion") of the outermost scope.
class TWorkScope {
public:
    TWorkScope(TMainForm& form, const char* work);
    ~TWorkScope();
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;

private:
    TMainForm& owner;
};

// The one main window while it exists, for the walk's visitor to reach the status bar.
extern TMainForm* MainForm;
