// The window's controls: kinds, places, settings, fonts, keyboard order, splitters.

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "D_Util.h"
#include "TMainFormTest.h"
#include "TPanel.h"
#include "TSplitter.h"
#include "TStatusBar.h"

namespace {

// One row of the expected form: an object name, a class the control must inherit, the parent's
// object name and the box in the parent's coordinates. A negative number leaves that side
// unchecked, so a row cannot demand a negative place.
struct TPlace {
    const char* name;
    const QMetaObject* kind;
    const char* parent;
    int left, top, width, height;  // -1: not fixed by the form
};

// Neighbouring rows add up. In Panel3 the left list ends at 1 + 248 = 249, where Splitter1 starts,
// and 249 + 3 = 252 is the left of ListBoxObjects. In Panel2 it is 1 + 252 = 253 and 253 + 8 =
// 261. Likewise the top of a lower panel is the height of the one above it, such as 73 for Panel3
// below Panel4. A change to one size has to be carried into the rows after it.
const TPlace kPlaces[] = {
    {"PageControl1", &QTabWidget::staticMetaObject, "MainForm", -1, -1, -1, -1},
    {"Panel1", &QFrame::staticMetaObject, "TabSheet1", 0, 0, -1, 41},
    {"Memo1", &QPlainTextEdit::staticMetaObject, "TabSheet1", 0, 41, -1, -1},
    {"Panel4", &QFrame::staticMetaObject, "TabSheet2", 0, 0, -1, 73},
    {"ComboBoxTrees", &QComboBox::staticMetaObject, "Panel4", 8, 8, 273, -1},
    {"EditMyName", &QLineEdit::staticMetaObject, "Panel4", 288, 8, -1, 23},
    {"Label1", &QLabel::staticMetaObject, "Panel4", 12, 44, -1, -1},
    {"EditCurrentContainer", &QLineEdit::staticMetaObject, "Panel4", 68, 40, -1, 23},
    {"Panel3", &QFrame::staticMetaObject, "TabSheet2", 0, 73, -1, -1},
    {"ListBoxContainers", &TListBox::staticMetaObject, "Panel3", 1, 1, 248, -1},
    {"Splitter1", &TSplitter::staticMetaObject, "Panel3", 249, 1, 3, -1},
    {"ListBoxObjects", &TListBox::staticMetaObject, "Panel3", 252, 1, -1, -1},
    {"Panel5", &QFrame::staticMetaObject, "TabSheet3", 0, 0, -1, 77},
    {"LabelQuestion", &QLabel::staticMetaObject, "Panel5", 8, 8, -1, -1},
    {"BitBtnDelete", &QPushButton::staticMetaObject, "Panel5", 8, 36, 157, 25},
    {"Panel2", &QFrame::staticMetaObject, "TabSheet3", 0, 77, -1, -1},
    {"ListBoxCont", &TListBox::staticMetaObject, "Panel2", 1, 1, 252, -1},
    {"Splitter2", &TSplitter::staticMetaObject, "Panel2", 253, 1, 8, -1},
    {"ListBoxLeaf", &TListBox::staticMetaObject, "Panel2", 261, 1, -1, -1},
    {"StatusBar1", &QStatusBar::staticMetaObject, "MainForm", 0, -1, -1, 19},
};

}  // namespace

TEST_F(TMainFormTest, EveryControlHasItsKindParentAndPlace) {
    station.WriteAcme();
    Open();
    for (QWidget* page : {form->TabSheet1, form->TabSheet2, form->TabSheet3}) {
        form->PageControl1->setCurrentWidget(page);  // lays the page out
    }
    for (const TPlace& place : kPlaces) {
        // Names the control in each failure message; otherwise the message from the shared checks
        // below would not tell which row it concerns.
        SCOPED_TRACE(place.name);
        auto* control = Control<QWidget>(place.name);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->metaObject()->inherits(place.kind))
            << control->metaObject()->className();
        EXPECT_EQ(control->parentWidget()->objectName().toStdString(), place.parent);
        QRect box = control->geometry();
        // The first pair is named in full because the type of the whole list is taken from it; the
        // plain braces after it are converted to that type.
        for (auto [wanted, actual] : {std::pair{place.left, box.x()},
                                      {place.top, box.y()},
                                      {place.width, box.width()},
                                      {place.height, box.height()}}) {
            if (wanted >= 0) {
                EXPECT_EQ(actual, wanted);
            }
        }
    }
    // Docked controls fill the rest of their parents.
    EXPECT_EQ(form->Panel3->geometry().bottom(), form->TabSheet2->height() - 1);
    // QRect::right() is the last pixel inside the box, one less than left plus width. That
    // accounts for one of the two pixels; the other is kept free at the panel's edge, like the 1
    // at the left of ListBoxContainers.
    EXPECT_EQ(form->ListBoxObjects->geometry().right(), form->Panel3->width() - 2);
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->height() - 1);
}

TEST_F(TMainFormTest, PagesCaptionsTextsHintsAndStates) {
    // Without connections or trees nothing replaces the controls' initial texts, so EditMyName,
    // for one, still shows its own name.
    station.WriteWorkstation(R"({"connections": [], "trees": {}})");
    Open();

    EXPECT_EQ(form->windowTitle().toStdString(), "Treefell");
    EXPECT_EQ(form->size(), QSize(703, 586));
    ASSERT_EQ(form->PageControl1->count(), 3);
    EXPECT_EQ(form->PageControl1->widget(0), form->TabSheet1);
    EXPECT_EQ(form->PageControl1->widget(1), form->TabSheet2);
    EXPECT_EQ(form->PageControl1->widget(2), form->TabSheet3);
    // tabText returns the raw caption, with "&" in front of the letter that works as the Alt
    // shortcut.
    EXPECT_EQ(form->PageControl1->tabText(0).toStdString(), "&Info");
    EXPECT_EQ(form->PageControl1->tabText(1).toStdString(), "&Select Container");
    EXPECT_EQ(form->PageControl1->tabText(2).toStdString(), "&Delete Selected Container");
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);

    EXPECT_EQ(form->Panel1->text().toStdString(), "Treefell");
    EXPECT_EQ(form->Panel1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(form->Panel1->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(form->Memo1->isReadOnly());
    EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(form->ComboBoxTrees->isEditable());
    EXPECT_EQ(form->ComboBoxTrees->toolTip().toStdString(), "Select Current Tree");
    EXPECT_TRUE(form->EditMyName->isReadOnly());
    EXPECT_EQ(Text("EditMyName"), "EditMyName");
    EXPECT_EQ(Text("Label1"), "Delete ...");
    EXPECT_FALSE(form->EditCurrentContainer->isReadOnly());
    EXPECT_EQ(Text("EditCurrentContainer"), "EditCurrentContainer");
    EXPECT_EQ(form->ListBoxContainers->toolTip().toStdString(),
              "Containers - Double-click to change");
    EXPECT_EQ(Text("LabelQuestion"), "______________");
    EXPECT_EQ(form->BitBtnDelete->text().toStdString(), "&Delete");
    // No container has been selected yet, so there is nothing the button could delete.
    EXPECT_FALSE(form->BitBtnDelete->isEnabled());
    for (TListBox* list :
         {form->ListBoxContainers, form->ListBoxObjects, form->ListBoxCont, form->ListBoxLeaf}) {
        // A sorting list box would rearrange the deletion logs, where the place of a line tells
        // when things happened.
        EXPECT_FALSE(list->Sorted());
        // The objects list is display only (see BrowseTests).
        EXPECT_EQ(list->selectionMode(), list == form->ListBoxObjects
                                             ? QAbstractItemView::NoSelection
                                             : QAbstractItemView::SingleSelection);
    }
}

// Of the controls with a hint, only the tree list and the containers list show theirs.
TEST_F(TMainFormTest, OnlyTheHintsTheFormShowsPopUp) {
    station.WriteAcme();
    Open();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    QApplication::processEvents();
    // No hint is up before the first; each shown one replaces the last at once.
    auto hintShown = [](QWidget* control) {
        // The help event is sent straight to the control, so there is no hover delay to wait for.
        // The result is the text of whatever tip is up, or an empty string when none is.
        QPoint centre = control->rect().center();
        QHelpEvent event(QEvent::ToolTip, centre, control->mapToGlobal(centre));
        QApplication::sendEvent(control, &event);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    ASSERT_FALSE(QToolTip::isVisible());
    // The objects list must be asked first, while no tip is up: after the others, a tip of theirs
    // could be taken for its own. Lists are asked through their viewport, the widget that lies
    // under the mouse.
    EXPECT_EQ(hintShown(form->ListBoxObjects->viewport()), "");
    EXPECT_EQ(hintShown(form->ComboBoxTrees), "Select Current Tree");
    EXPECT_EQ(hintShown(form->ListBoxContainers->viewport()),
              "Containers - Double-click to change");
    // The tip belongs to the whole process and would otherwise still be up when the next test
    // starts.
    QToolTip::hideText();
}

TEST_F(TMainFormTest, FontsAndItemHeights) {
    station.WriteAcme();
    Open();
    auto family = [](QWidget* control) {
        // QFontInfo names the font really used after substitution, where QFont would repeat the
        // one asked for. This is why either Arial or Liberation Sans passes below.
        return QFontInfo(control->font()).family().toStdString();
    };
    std::vector<std::string> sans{"Arial", "Liberation Sans"};
    std::vector<std::string> mono{"Courier New", "Liberation Mono"};

    EXPECT_NE(std::find(sans.begin(), sans.end(), family(form.get())), sans.end())
        << family(form.get());
    // pixelSize() is -1 for a font set in points, so this also requires a size in pixels, which
    // does not change with the screen's resolution.
    EXPECT_EQ(form->font().pixelSize(), 12);
    EXPECT_NE(std::find(sans.begin(), sans.end(), family(form->Panel1)), sans.end());
    EXPECT_EQ(form->Panel1->font().pixelSize(), 19);
    EXPECT_TRUE(QFontInfo(form->Panel1->font()).bold());
    EXPECT_NE(std::find(mono.begin(), mono.end(), family(form->Memo1)), mono.end())
        << family(form->Memo1);
    EXPECT_EQ(form->Memo1->font().pixelSize(), 12);
    EXPECT_TRUE(QFontInfo(form->Memo1->font()).fixedPitch());

    // The height below is measured on row 0, so the tree list needs at least one entry.
    ASSERT_GT(form->ComboBoxTrees->count(), 0);
    QStyleOptionViewItem option;
    // The delegate measures with the font in the option, so the option takes it from the drop-down
    // view.
    option.initFrom(form->ComboBoxTrees->view());
    EXPECT_EQ(form->ComboBoxTrees->itemDelegate()
                  ->sizeHint(option, form->ComboBoxTrees->model()->index(0, 0))
                  .height(),
              15);
    EXPECT_EQ(form->ListBoxContainers->sizeHintForRow(0), 15);
}

TEST_F(TMainFormTest, KeyboardOrderPutsTheListsFirst) {
    station.WriteAcme();
    Open();
    // Follows the focus chain from first and returns that many names, first included. Like the Tab
    // key it passes over controls that take no focus or are disabled. It does not look at
    // visibility, so steps should stay within the controls of the page under test.
    auto order = [&](QWidget* first, int steps) {
        std::vector<std::string> names;
        QWidget* control = first;
        for (int step = 0; step < steps; ++step) {
            names.push_back(control->objectName().toStdString());
            // The step comes before the test, so the walk moves on even when the current control
            // could take the focus itself.
            do {
                control = control->nextInFocusChain();
            } while (control->focusPolicy() == Qt::NoFocus || !control->isEnabled());
        }
        return names;
    };
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    EXPECT_EQ(order(form->ListBoxContainers, 4),
              (std::vector<std::string>{"ListBoxContainers", "ComboBoxTrees", "EditMyName",
                                        "EditCurrentContainer"}));
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    // The walk leaves out disabled controls, and nothing is selected here, so the button must be
    // enabled by hand to appear in the order.
    form->BitBtnDelete->setEnabled(true);
    EXPECT_EQ(order(form->ListBoxCont, 3),
              (std::vector<std::string>{"ListBoxCont", "ListBoxLeaf", "BitBtnDelete"}));
}

TEST_F(TMainFormTest, TheEditBoxesEndTenPixelsBeforeThePanelEdge) {
    station.WriteAcme();
    Open();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    // One width is above the initial 703 and one below it, so the boxes have to grow and to
    // shrink.
    for (int width : {900, 620}) {
        form->resize(width, 586);
        QApplication::processEvents();
        SCOPED_TRACE(width);
        int panelWidth = form->Panel4->width();
        // right() is the last pixel inside, so right() + 1 is where the box ends. In a panel 600
        // wide it would end at 590, which makes EditMyName 590 - 288 = 302 wide, its left side
        // staying where it is.
        EXPECT_EQ(form->EditMyName->geometry().right() + 1, panelWidth - 10);
        EXPECT_EQ(form->EditCurrentContainer->geometry().right() + 1, panelWidth - 10);
        EXPECT_EQ(form->EditMyName->x(), 288);
    }
}

TEST_F(TMainFormTest, SplittersResizeTheListBesideThem) {
    station.WriteAcme();
    Open();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    QApplication::processEvents();
    QPoint grip = form->Splitter1->rect().center();
    // Positions are in the splitter's own coordinates, so the distance from the point of the press
    // to that of the release is the length of the drag, here 60 to the right.
    QTest::mousePress(form->Splitter1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(form->Splitter1, grip + QPoint(60, 0));
    QTest::mouseRelease(form->Splitter1, Qt::LeftButton, {}, grip + QPoint(60, 0));
    QApplication::processEvents();
    EXPECT_EQ(form->ListBoxContainers->width(), 248 + 60);
    // The splitter has to move along with the list; it starts on the pixel right after the list's
    // last one.
    EXPECT_EQ(form->Splitter1->x(), form->ListBoxContainers->geometry().right() + 1);

    // Far to the left: the list keeps a minimum width.
    grip = form->Splitter1->rect().center();
    QTest::mousePress(form->Splitter1, Qt::LeftButton, {}, grip);
    QTest::mouseMove(form->Splitter1, grip - QPoint(1000, 0));
    QTest::mouseRelease(form->Splitter1, Qt::LeftButton, {}, grip - QPoint(1000, 0));
    // The list was 308 wide, and 308 - 1000 would be negative, so the drag must stop at the
    // minimum.
    EXPECT_EQ(form->ListBoxContainers->width(), TSplitter::kMinSize);
}

TEST_F(TMainFormTest, TheInformationFileIsTheProgramsPathWithTxt) {
    station.WriteAcme();
    std::string infoFile = ChangeExt(ExeFileName(), "txt");
    // A file left by an earlier run would hide the message for a missing one.
    std::filesystem::remove(infoFile);
    Open();
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), "Could not find " + infoFile);
    // The text is loaded when a window opens, so the first window has to go before a second one
    // can show the new file.
    form.reset();

    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // Open reads it. One line ends in CR LF and the other in LF; both endings must come out alike,
    // and the last one must not add an empty line.
    std::ofstream(infoFile) << "First line\r\nSecond line\n";
    Open();
    // Removed before the check, so that the file does not stay beside the program for other tests.
    std::filesystem::remove(infoFile);
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), "First line\nSecond line");
}

TEST_F(TMainFormTest, TheDeleteButtonShowsItsPictureEnabledAndGreyed) {
    station.WriteAcme();
    Open();
    QIcon icon = form->BitBtnDelete->icon();
    ASSERT_FALSE(icon.isNull());
    QImage enabled = icon.pixmap(16, 16, QIcon::Normal).toImage();
    QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_EQ(enabled.size(), QSize(16, 16));
    // The greyed picture must differ from the normal one, or a disabled button would look ready to
    // use.
    EXPECT_NE(enabled, disabled);
    // The bottom-left colour is see-through in both.
    EXPECT_EQ(qAlpha(enabled.pixel(0, 15)), 0);
    EXPECT_EQ(qAlpha(disabled.pixel(0, 15)), 0);
    EXPECT_TRUE(form->windowIcon().availableSizes().contains(QSize(32, 32)));
}
