// Shows the window on a copy of a demo workstation, walks through its three pages as a
// user would, and saves a picture of each: treefell-info.png, treefell-select.png and
// treefell-delete.png.
//
//   treefell_screenshots DEMO_FOLDER OUTPUT_FOLDER

#include <QApplication>
#include <QTabWidget>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "TListBox.h"
#include "TMainForm.h"
#include "TQtDesktop.h"
#include "TQtTestApplication.h"

namespace {

// Confirms every question, so that the deletion runs without a person at the keyboard.
class TConfirmingDesktop : public TQtDesktop {
public:
    TMsgAnswer MessageBox(TMsgKind, const std::string&, TMsgButtons) override {
        return TMsgAnswer::Ok;
    }
};

void Settle() {
    for (int round = 0; round < 10; ++round) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

bool Save(TMainForm& form, QWidget* page, const std::filesystem::path& file) {
    form.PageControl1->setCurrentWidget(page);
    Settle();
    bool saved = form.grab().save(QString::fromStdString(file.string()));
    std::cout << (saved ? "saved " : "could not save ") << file.string() << '\n';
    return saved;
}

// The first sub-container of the current container, "" when there is none.
std::string FirstSubContainer(TListBox& list) {
    for (int index = 0; index < list.ItemCount(); ++index) {
        if (list.ItemText(index) != "[ .. ]") {
            return list.ItemText(index);
        }
    }
    return {};
}

void Choose(TMainForm& form, const std::string& entry, bool move) {
    TListBox& list = *form.ListBoxContainers;
    for (int index = 0; index < list.ItemCount(); ++index) {
        if (list.ItemText(index) == entry) {
            list.SetItemIndex(index);
            if (move) {
                form.ListBoxContainersDblClick();
            } else {
                form.ListBoxContainersClick();
            }
            return;
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: treefell_screenshots DEMO_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path output = fs::absolute(argv[2]);
    fs::path copy = fs::temp_directory_path() / ("treefell-shots-" + std::to_string(getpid()));
    fs::copy(argv[1], copy, fs::copy_options::recursive);
    setenv("TREEFELL_WORKSTATION", (copy / "workstation.json").c_str(), 1);

    TQtTestApplication application(argv[0]);
    QApplication::setApplicationName("Treefell");
    TConfirmingDesktop desktop;
    SetDesktop(&desktop);
    bool saved = true;
    {
        TMainForm form;
        form.show();
        Settle();
        saved &= Save(form, form.TabSheet1, output / "treefell-info.png");

        // Down two levels where the tree has them, then offer a sub-container for deletion.
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        for (int level = 0; level < 2; ++level) {
            std::string next = FirstSubContainer(*form.ListBoxContainers);
            if (!next.empty()) {
                Choose(form, next, true);
            }
        }
        std::string victim = FirstSubContainer(*form.ListBoxContainers);
        Choose(form, victim.empty() ? "[ .. ]" : victim, false);
        saved &= Save(form, form.TabSheet2, output / "treefell-select.png");

        form.PageControl1->setCurrentWidget(form.TabSheet3);
        form.BitBtnDeleteClick();
        saved &= Save(form, form.TabSheet3, output / "treefell-delete.png");
    }
    SetDesktop(nullptr);
    fs::remove_all(copy);
    return saved ? 0 : 1;
}
