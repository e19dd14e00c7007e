// The window's controls, their places and settings.

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "GuiFonts.h"
#include "GuiItemHeight.h"
#include "GuiPictures.h"
#include "TFixedHeightDelegate.h"
#include "TListBox.h"
#include "TMainForm.h"
#include "TPanel.h"
#include "TSplitter.h"
#include "TStatusBar.h"
#include "WrappedText.h"

namespace {

// The third page's top panel, as the form has it for a question of one line.
constexpr int kQuestionPanelHeight = 77;
constexpr int kDeleteButtonTop = 36;

template <typename TControl, typename TParent>
TControl* Named(TParent* parent, const char* name) {
    auto* control = new TControl(parent);
    control->setObjectName(name);
    return control;
}

QFrame* RaisedPanel(QWidget* parent, const char* name) {
    auto* panel = Named<QFrame>(parent, name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

// Stacks a panel of fixed height at the top of a page over one that fills the rest.
void DockTopAndFill(QWidget* page, QWidget* top, int topHeight, QWidget* fill) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    top->setFixedHeight(topHeight);
    layout->addWidget(top);
    layout->addWidget(fill, 1);
}

// A list docked left at a fixed width, its splitter, and a list that fills the rest.
void DockLeftSplitFill(QWidget* panel, QWidget* left, int leftWidth, QWidget* splitter,
                       QWidget* fill) {
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    left->setFixedWidth(leftWidth);
    layout->addWidget(left);
    layout->addWidget(splitter);
    layout->addWidget(fill, 1);
}

TListBox* ListBox(QWidget* parent, const char* name) {
    auto* list = Named<TListBox>(parent, name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

void TMainForm::CreateControls() {
    setObjectName("MainForm");
    setWindowTitle("Treefell");
    setWindowIcon(ProgramIcon());
    setFont(ArialFont(12));
    move(285, 176);
    resize(703, 586);

    PageControl1 = Named<QTabWidget>(this, "PageControl1");
    setCentralWidget(PageControl1);
    CreateInfoPage();
    CreateSelectPage();
    CreateDeletePage();

    StatusBar1 = Named<TStatusBar>(this, "StatusBar1");
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);
}

void TMainForm::CreateInfoPage() {
    TabSheet1 = Named<QWidget>(PageControl1, "TabSheet1");
    PageControl1->addTab(TabSheet1, "&Info");

    Panel1 = Named<QLabel>(TabSheet1, "Panel1");
    Panel1->setText("Treefell");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFont(ArialFont(19, true));

    Memo1 = Named<QPlainTextEdit>(TabSheet1, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFont(CourierNewFont(12));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    DockTopAndFill(TabSheet1, Panel1, 41, Memo1);
}

void TMainForm::CreateSelectPage() {
    TabSheet2 = Named<QWidget>(PageControl1, "TabSheet2");
    PageControl1->addTab(TabSheet2, "&Select Container");

    Panel4 = Named<TPanel>(TabSheet2, "Panel4");
    ComboBoxTrees = Named<QComboBox>(Panel4, "ComboBoxTrees");
    ComboBoxTrees->setEditable(false);
    ComboBoxTrees->setItemDelegate(new TFixedHeightDelegate(ComboBoxTrees, kItemHeight));
    ComboBoxTrees->setGeometry(8, 8, 273, 23);
    ComboBoxTrees->setToolTip("Select Current Tree");

    EditMyName = Named<QLineEdit>(Panel4, "EditMyName");
    EditMyName->setGeometry(288, 8, 257, 23);
    EditMyName->setReadOnly(true);
    EditMyName->setText("EditMyName");

    Label1 = Named<QLabel>(Panel4, "Label1");
    Label1->setText("Delete ...");
    Label1->move(12, 44);
    Label1->adjustSize();

    EditCurrentContainer = Named<QLineEdit>(Panel4, "EditCurrentContainer");
    EditCurrentContainer->setGeometry(68, 40, 477, 23);
    EditCurrentContainer->setText("EditCurrentContainer");

    Panel3 = RaisedPanel(TabSheet2, "Panel3");
    ListBoxContainers = ListBox(Panel3, "ListBoxContainers");
    ListBoxContainers->setToolTip("Containers - Double-click to change");
    ListBoxObjects = ListBox(Panel3, "ListBoxObjects");
    // Its hint is not one of those the form shows.
    ListBoxObjects->setAccessibleDescription("Objects in selected container");
    ListBoxObjects->SetDisplayOnly();
    Splitter1 = new TSplitter(Panel3, ListBoxContainers, 3);
    Splitter1->setObjectName("Splitter1");
    DockLeftSplitFill(Panel3, ListBoxContainers, 248, Splitter1, ListBoxObjects);

    DockTopAndFill(TabSheet2, Panel4, 73, Panel3);
}

void TMainForm::CreateDeletePage() {
    TabSheet3 = Named<QWidget>(PageControl1, "TabSheet3");
    PageControl1->addTab(TabSheet3, "&Delete Selected Container");

    Panel5 = Named<TPanel>(TabSheet3, "Panel5");
    LabelQuestion = Named<QLabel>(Panel5, "LabelQuestion");
    // It names the container to be deleted: never read as markup.
    LabelQuestion->setTextFormat(Qt::PlainText);
    LabelQuestion->move(8, 8);
    question = QString(14, '_');

    BitBtnDelete = Named<QPushButton>(Panel5, "BitBtnDelete");
    BitBtnDelete->setText("&Delete");
    BitBtnDelete->setIcon(DeleteButtonIcon());
    BitBtnDelete->setIconSize(QSize(16, 16));
    BitBtnDelete->setGeometry(8, kDeleteButtonTop, 157, 25);
    BitBtnDelete->setEnabled(false);

    Panel2 = RaisedPanel(TabSheet3, "Panel2");
    ListBoxCont = ListBox(Panel2, "ListBoxCont");
    ListBoxLeaf = ListBox(Panel2, "ListBoxLeaf");
    Splitter2 = new TSplitter(Panel2, ListBoxCont, 8);
    Splitter2->setObjectName("Splitter2");
    DockLeftSplitFill(Panel2, ListBoxCont, 252, Splitter2, ListBoxLeaf);

    DockTopAndFill(TabSheet3, Panel5, kQuestionPanelHeight, Panel2);
    Panel5Resize();
}

void TMainForm::Panel5Resize() {
    // The question names the container to be deleted, which it must show whole: it takes as
    // many lines as it needs, and the button and the panel's foot move down by the lines
    // beyond the first. Before the panel is laid out there is no width to fit.
    if (!Panel5->Sized()) {
        LabelQuestion->setText(question);
        LabelQuestion->adjustSize();
        return;
    }
    int oneLine = LabelQuestion->fontMetrics().height();
    LabelQuestion->setText(WrappedText(question, LabelQuestion->fontMetrics(),
                                       Panel5->width() - 2 * LabelQuestion->x()));
    LabelQuestion->adjustSize();
    int below = std::max(0, LabelQuestion->height() - oneLine);
    BitBtnDelete->move(BitBtnDelete->x(), kDeleteButtonTop + below);
    Panel5->setFixedHeight(kQuestionPanelHeight + below);
}

void TMainForm::SetTabOrder() {
    // The lists come before the boxes above them on both pages; the objects list takes no
    // focus.
    setTabOrder(ListBoxContainers, ComboBoxTrees);
    setTabOrder(ComboBoxTrees, EditMyName);
    setTabOrder(EditMyName, EditCurrentContainer);
    setTabOrder(ListBoxCont, ListBoxLeaf);
    setTabOrder(ListBoxLeaf, BitBtnDelete);
}

void TMainForm::ConnectHandlers() {
    connect(Panel4, &TPanel::Resize, this, &TMainForm::Panel4Resize);
    connect(Panel5, &TPanel::Resize, this, &TMainForm::Panel5Resize);
    connect(ComboBoxTrees, &QComboBox::activated, this, &TMainForm::ChangeTree);
    connect(ListBoxContainers, &TListBox::Click, this, &TMainForm::ListBoxContainersClick);
    connect(ListBoxContainers, &TListBox::DblClick, this, &TMainForm::ListBoxContainersDblClick);
    connect(BitBtnDelete, &QPushButton::clicked, this, &TMainForm::BitBtnDeleteClick);
    connect(StatusBar1, &TStatusBar::Click, this, &TMainForm::StatusBar1Click);
}
