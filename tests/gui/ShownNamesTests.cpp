// Names as the window shows them: never read as markup, control characters escaped, the
// same name in every place that shows it, down to the confirmation box, and shown whole.

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "TMainFormTest.h"
#include "TPanel.h"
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
            // Lines broken to fit (WholeNamesTest) are not this test's business.
            boxes.emplace_back(box->textFormat(), box->text().remove('\n').toStdString());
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

namespace {

// Two containers of one long name, told apart only by the end of the parent chain, which a
// cut line would hide: no blank or hyphen to break at, a part wider than a narrow window.
const std::string kLongName = "L" + std::string(90, 'o') + "ng";
const std::string kWestName = "." + kLongName + ".Westernregionheadquarters.Acme";

// The label's text is `whole` with line breaks only, and drawn at the label's width it needs no
// more room than the label has inside `frame`: no line runs past its edge, none is cut off.
void ExpectShownWhole(const QLabel* label, const QWidget* frame, const std::string& whole) {
    QString text = label->text();
    EXPECT_EQ(QString(text).remove('\n').toStdString(), whole);
    QRect room = label->contentsRect();
    QRect needed = label->fontMetrics().boundingRect(room.x(), room.y(), room.width(), 100000,
                                                     Qt::AlignLeft | Qt::TextWordWrap, text);
    EXPECT_LE(needed.width(), room.width()) << text.toStdString();
    EXPECT_LE(needed.height(), room.height()) << text.toStdString();
    QRect inFrame(label->mapTo(frame, QPoint(0, 0)), label->size());
    EXPECT_TRUE(frame->rect().contains(inFrame))
        << inFrame.right() << " > " << frame->width() << " or " << inFrame.bottom() << " > "
        << frame->height();
    EXPECT_GT(text.count('\n'), 0);
}

}  // namespace

class WholeNamesTest : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        std::string entries;
        for (const char* region : {"Westernregionheadquarters", "Easternregionheadquarters"}) {
            std::string parent = std::string("ou=") + region + ",o=Acme";
            entries +=
                OuEntry(parent, region) + OuEntry("ou=" + kLongName + "," + parent, kLongName);
        }
        station.WriteAcme(AcmeLdif(entries));
        Open();
        Browse({"Acme", "Westernregionheadquarters"});
        ClickEntry(kLongName);
        ASSERT_EQ(form->SelectedContainer, kWestName);
    }
};

// The question on the third page wraps, and the button and the panel's foot move down under it;
// a short question keeps the form's places.
TEST_F(WholeNamesTest, TheQuestionShowsTheWholeNameAtAnyWidth) {
    form->PageControl1->setCurrentWidget(form->TabSheet3);
    const std::string question = "Delete \"" + kWestName + "\" and all subordinate objects?";
    for (int width : {703, 420}) {
        SCOPED_TRACE(width);
        form->resize(width, 586);
        QApplication::processEvents();
        ExpectShownWhole(form->LabelQuestion, form->Panel5, question);
        EXPECT_GT(form->BitBtnDelete->y(), form->LabelQuestion->geometry().bottom());
        EXPECT_TRUE(form->Panel5->rect().contains(form->BitBtnDelete->geometry()));
        EXPECT_EQ(form->Panel2->y(), form->Panel5->geometry().bottom() + 1);
    }

    ClickEntry("[ .. ]");
    QApplication::processEvents();
    EXPECT_EQ(Text("LabelQuestion"), "Delete \"Acme\" and all subordinate objects?");
    EXPECT_EQ(form->BitBtnDelete->y(), 36);
    EXPECT_EQ(form->Panel5->height(), 77);
}

// The real confirmation box on this screen: its text at its shown width, inside the box, and
// the box no larger than the screen.
TEST_F(WholeNamesTest, TheConfirmationBoxShowsTheWholeName) {
    TQtDesktop qtDesktop;
    SetDesktop(&qtDesktop);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QApplication::processEvents();
        const QLabel* shown = nullptr;
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->text() == box->text()) {
                shown = label;
            }
        }
        ASSERT_NE(shown, nullptr);
        ExpectShownWhole(
            shown, box,
            "Are you sure that you want to delete the whole container \"" + kWestName + "\" ?");
        // Where the box goes is the desktop's business; it fits on the screen.
        QSize screen = box->screen()->availableGeometry().size();
        EXPECT_LE(box->frameGeometry().width(), screen.width());
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        seen = true;
        box->button(QMessageBox::Abort)->click();
    });
    ClickDelete();
    SetDesktop(&desktop);
    EXPECT_TRUE(seen);
}
