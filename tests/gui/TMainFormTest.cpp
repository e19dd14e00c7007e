/*
 * Drives the real window with mouse events and reads back what its controls hold. Open must come
 * first, since the other helpers reach the controls through the window it creates. The click
 * helpers bring the right page to the front, and the list clicks find their row by its text. SetUp
 * and TearDown reset the global connection handle, so no test inherits another's connection.
 */
#include "TMainFormTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "D_NW.h"
#include "TStatusBar.h"
#include "internal/ClientState.h"

void TMainFormTest::SetUp() {
    NWConnHandle = kNoConnection;
}

void TMainFormTest::TearDown() {
    // The window goes before the client is shut down, because it may still hold a client context
    // that it frees on its way out.
    form.reset();
    ClientShutdown();
    NWConnHandle = kNoConnection;
}

void TMainFormTest::Open() {
    form = std::make_unique<TMainForm>();
    form->show();
    // Mouse events need a window that is really on screen. A failed assertion here leaves only
    // Open, not the calling test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

std::vector<std::string> TMainFormTest::Lines(TListBox* list) {
    std::vector<std::string> lines;
    for (int index = 0; index < list->ItemCount(); ++index) {
        lines.push_back(list->ItemText(index));
    }
    return lines;
}

std::vector<bool> TMainFormTest::LockableControlsEnabled() const {
    std::vector<bool> enabled;
    // The casts give the list one element type, which the loop needs to deduce it.
    for (QWidget* control : {static_cast<QWidget*>(form->ComboBoxTrees),
                             static_cast<QWidget*>(form->ListBoxContainers),
                             static_cast<QWidget*>(form->EditCurrentContainer),
                             static_cast<QWidget*>(form->BitBtnDelete)}) {
        enabled.push_back(control->isEnabled());
    }
    return enabled;
}

std::string TMainFormTest::Text(const char* editOrLabel) {
    if (auto* edit = form->findChild<QLineEdit*>(editOrLabel)) {
        return edit->text().toStdString();
    }
    return Control<QLabel>(editOrLabel)->text().toStdString();
}

QPoint TMainFormTest::EntryCentre(const std::string& entry) {
    TListBox* list = form->ListBoxContainers;
    for (int index = 0; index < list->ItemCount(); ++index) {
        // Compares the stored text, not the drawn one: a name with a line break is found by the
        // real break, not by its escape.
        if (list->ItemText(index) == entry) {
            // Scrolling comes first, since the rectangle is in viewport coordinates and moves with
            // the scroll position.
            list->scrollTo(list->model()->index(index, 0));
            return list->visualRect(list->model()->index(index, 0)).center();
        }
    }
    ADD_FAILURE() << "no entry " << entry;
    return {};
}

void TMainFormTest::ClickEntry(const std::string& entry) {
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    QTest::mouseClick(form->ListBoxContainers->viewport(), Qt::LeftButton, {}, EntryCentre(entry));
}

void TMainFormTest::DoubleClickEntry(const std::string& entry) {
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    QWidget* list = form->ListBoxContainers->viewport();
    QPoint centre = EntryCentre(entry);
    // A real double-click begins with a plain click, so the entry is selected before it is opened.
    QTest::mouseClick(list, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list, Qt::LeftButton, {}, centre);
}

void TMainFormTest::ClickDelete() {
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    QTest::mouseClick(form->BitBtnDelete, Qt::LeftButton);
}

void TMainFormTest::ClickStatusBar() {
    QTest::mouseClick(form->StatusBar1, Qt::LeftButton, {}, form->StatusBar1->rect().center());
}

void TMainFormTest::Browse(const std::vector<std::string>& entries) {
    // Each entry is looked up in the list the step before has filled, so the names run from the
    // outermost container inwards.
    for (const std::string& entry : entries) {
        DoubleClickEntry(entry);
    }
}
