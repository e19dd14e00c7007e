// Names as the window shows them: never read as markup, control characters escaped, and
// the same name in every place that shows it, down to the confirmation box.

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "TMainFormTest.h"
#include "TQtDesktop.h"
#include "TStatusBar.h"

namespace {

using TLines = std::vector<std::string>;

struct TNameCase {
    const char* dnValue;
    const char* name;
    const char* shown;  // as the window shows it
};

const TNameCase kNames[] = {
    {"\\<b\\>Big\\</b\\>", "<b>Big</b>", "<b>Big</b>"},
    {"&Sales", "&Sales", "&Sales"},
    {"Line\\0ABreak", "Line\nBreak", "Line\\nBreak"},
    {"Esc\\1B\\07Bell\\0DReturn",
     "Esc\x1b\x07"
     "Bell\rReturn",
     "Esc\\x1b\\x07Bell\\rReturn"},
};

}  // namespace

class ShownNamesTest : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        std::string entries;
        for (const TNameCase& c : kNames) {
            entries += Base64Entry(c.dnValue, c.name, "o=Acme", true);
        }
        entries += Base64Entry("Inner\\0AUser", "Inner\nUser",
                               std::string("ou=") + kNames[3].dnValue + ",o=Acme", false);
        station.WriteAcme(AcmeLdif(entries));
        Open();
        Browse({"Acme"});
    }

    // The text the containers list draws for an entry.
    std::string Drawn(const std::string& entry) {
        TListBox* list = form->ListBoxContainers;
        for (int index = 0; index < list->ItemCount(); ++index) {
            if (list->ItemText(index) == entry) {
                return list->model()->index(index, 0).data().toString().toStdString();
            }
        }
        ADD_FAILURE() << "no entry " << entry;
        return {};
    }
};

TEST_F(ShownNamesTest, TheQuestionAndTheListsShowTheNameAsItIs) {
    EXPECT_EQ(form->LabelQuestion->textFormat(), Qt::PlainText);
    for (const TNameCase& c : kNames) {
        SCOPED_TRACE(c.shown);
        ClickEntry(c.name);
        EXPECT_EQ(form->SelectedContainer, std::string(".") + c.name + ".Acme");
        EXPECT_EQ(Text("LabelQuestion"),
                  std::string("Delete \".") + c.shown + ".Acme\" and all subordinate objects?");
        EXPECT_EQ(Drawn(c.name), c.shown);
    }
}

// The container box shows the escapes and is read back as the name: browsing into such a
// container and choosing inside it works on the real name.
TEST_F(ShownNamesTest, TheContainerBoxShowsEscapesAndIsReadAsTheName) {
    const TNameCase& controls = kNames[3];
    DoubleClickEntry(controls.name);
    EXPECT_EQ(Text("EditCurrentContainer"), std::string(".") + controls.shown + ".Acme");
    EXPECT_EQ(Lines(form->ListBoxObjects), TLines{"inetOrgPerson: Inner\nUser"});
    EXPECT_EQ(form->ListBoxObjects->model()->index(0, 0).data().toString().toStdString(),
              "inetOrgPerson: Inner\\nUser");

    ClickEntry("[ .. ]");
    EXPECT_EQ(form->SelectedContainer, "Acme");
    DoubleClickEntry("[ .. ]");
    EXPECT_EQ(Text("EditCurrentContainer"), ".Acme");
    EXPECT_TRUE(desktop.messages.empty());
}

// The real message box, answered from a timer: plain text, the name escaped like on the page.
TEST_F(ShownNamesTest, TheConfirmationBoxAndTheStatusBarShowTheNameAsItIs) {
    TQtDesktop qtDesktop;
    SetDesktop(&qtDesktop);
    std::vector<std::pair<Qt::TextFormat, std::string>> boxes;
    for (const TNameCase& c : kNames) {
        ClickEntry(c.name);
        QTimer::singleShot(0, [&boxes] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            boxes.emplace_back(box->textFormat(), box->text().toStdString());
            box->button(QMessageBox::Abort)->click();
        });
        ClickDelete();
    }
    SetDesktop(&desktop);
    ASSERT_EQ(boxes.size(), std::size(kNames));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].first, Qt::PlainText);
        EXPECT_EQ(boxes[i].second, std::string("Are you sure that you want to delete the whole "
                                               "container \".") +
                                       kNames[i].shown + ".Acme\" ?");
    }

    std::vector<std::string> barTexts;
    desktop.onProcessMessages = [&] {
        barTexts.push_back(form->StatusBar1->ShownText().toStdString());
    };
    ClickEntry(kNames[3].name);
    ClickDelete();
    EXPECT_NE(
        std::find(barTexts.begin(), barTexts.end(), "Deleting: inetOrgPerson: Inner\\nUser ..."),
        barTexts.end());
    ASSERT_EQ(Lines(form->ListBoxLeaf).size(), 1u);
    EXPECT_EQ(form->ListBoxLeaf->model()->index(0, 0).data().toString().toStdString(),
              std::string("Deleted inetOrgPerson: Inner\\nUser.") + kNames[3].shown + ".Acme");
}
