#pragma once
// The fixture of the window tests: a recording desktop, a workstation made for the test,
// and the real main window on it, driven through its controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "TListBox.h"
#include "TMainForm.h"
#include "TTestDesktop.h"
#include "TWorkstationFixture.h"

class TMainFormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window.
    void Open();

    template <typename TControl>
    TControl* Control(const char* name) {
        auto* control = form->findChild<TControl*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    static std::vector<std::string> Lines(TListBox* list);
    // Whether the tree list, the containers list, the container box and Delete are enabled.
    std::vector<bool> LockableControlsEnabled() const;
    std::string Text(const char* editOrLabel);

    // Where an entry of the containers list is drawn, scrolled into view.
    QPoint EntryCentre(const std::string& entry);
    // The user's actions, through the mouse where the control takes it.
    void ClickEntry(const std::string& entry);
    void DoubleClickEntry(const std::string& entry);
    void ClickDelete();
    void ClickStatusBar();
    // Double-clicks through the containers from "[Root]", one entry after the other.
    void Browse(const std::vector<std::string>& entries);

    TTestDesktop desktop;
    TWorkstationFixture station;
    std::unique_ptr<TMainForm> form;
};
