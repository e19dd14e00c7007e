// The list box: order of lines, filling it as a listing does, switching the order on and
// off, a line put at the top, and the selection with its signals, on a shown window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCollator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TLineStore.h"
#include "TListBox.h"

namespace {

std::vector<std::string> Texts(const TListBox& box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box.ItemCount(); ++i) {
        texts.push_back(box.ItemText(i));
    }
    return texts;
}

class TListBoxTest : public testing::Test {
protected:
    TListBoxTest() {
        box.resize(200, 150);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    void Append(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            box.Items().Append(text);
        }
    }

    QPoint CentreOf(int row) { return box.visualRect(box.model()->index(row, 0)).center(); }

    TListBox box;
};

TEST_F(TListBoxTest, StartsUnsortedAndAppendsInArrivalOrder) {
    EXPECT_FALSE(box.Sorted());
    box.Items().AppendObject("b", 1);
    box.Items().Append("A");
    EXPECT_EQ(box.ItemCount(), 2);
    Append({"c", "a"});
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"b", "A", "c", "a"}));
}

TEST_F(TListBoxTest, SortedListPlacesEachLineInAlphabeticalOrder) {
    struct TCase {
        std::vector<std::string> arrivals;
        std::vector<std::string> order;
    };
    const std::vector<TCase> cases = {
        {{"Sales", "acme", "Marketing", "admin"}, {"acme", "admin", "Marketing", "Sales"}},
        // Equal ignoring case: later arrivals go after earlier ones.
        {{"b", "B", "a", "b"}, {"a", "b", "B", "b"}},
        // A prefix comes first.
        {{"User: jsmith2", "User: jsmith", "user: JSMITH"},
         {"User: jsmith", "user: JSMITH", "User: jsmith2"}},
        // Punctuation before letters; an accented letter beside its base letter, its case
        // ignored too.
        {{"Zed", "\xC3\x84rzte", "_under", "Z\xC3\xBCrich", "[Root]", "arztpraxis", "Arzt",
          "\xC3\xA4rzte"},
         {"_under", "[Root]", "Arzt", "\xC3\x84rzte", "\xC3\xA4rzte", "arztpraxis", "Zed",
          "Z\xC3\xBCrich"}},
        {{"\xC3\xA9", "z", "[", "Z", "f", "E"}, {"[", "E", "\xC3\xA9", "f", "z", "Z"}},
        // Runs already in order, with equal lines in different runs: arrival order holds.
        {{"b", "c", "B", "a", "b", "d", "b"}, {"a", "b", "B", "b", "b", "c", "d"}},
    };
    for (const TCase& c : cases) {
        box.Clear();
        box.SetSorted(true);
        Append(c.arrivals);
        EXPECT_EQ(Texts(box), c.order);
        box.SetSorted(false);
    }
}

int CompareFoldedBytes(std::string a, std::string b) {
    for (std::string* text : {&a, &b}) {
        for (char& c : *text) {
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return a.compare(b);
}

// The order's shortcut (ranks of leading ASCII characters) must agree with the collation
// everywhere: texts that differ early or late, beyond the shortcut's reach, in characters
// outside it, or only in case or in bytes the collation passes over.
TEST(TListBoxOrder, AgreesWithTheCollationThenWithBytes) {
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<std::string> pieces = {"a",
                                             "B",
                                             "z",
                                             "Z",
                                             "0",
                                             "9",
                                             " ",
                                             "_",
                                             "[",
                                             "\\",
                                             ".",
                                             "-",
                                             "\t",
                                             "\x01",
                                             "\xC3\xA4",
                                             "\xC3\x84",
                                             "\xC3\xA9",
                                             "\xE2\x80\xAE",
                                             "\xE6\x97\xA5",
                                             "ss",
                                             "\xC3\x9F",
                                             "\x7F",
                                             "~"};
    // Beginnings the two texts share: beyond the shortcut's reach, and with a character
    // outside it early on.
    const std::string shared[] = {
        std::string(70, 'm'), "Deleted caf\xC3\xA9 " + std::string(12, 'm'), "Deleted\x7F User: "};
    std::mt19937 random(5);
    for (int round = 0; round < 4000; ++round) {
        std::string texts[2];
        for (std::string& text : texts) {
            text = round % 4 < 3 ? shared[round % 4] : "";
            for (int n = static_cast<int>(random() % 6); n >= 0; --n) {
                text += pieces[random() % pieces.size()];
            }
        }
        int collated =
            collator.compare(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]));
        int wanted = collated != 0 ? collated : CompareFoldedBytes(texts[0], texts[1]);
        int got = CompareLines(TLineKey(), texts[0], TLineKey(), texts[1]);
        ASSERT_EQ(got < 0, wanted < 0) << texts[0] << " | " << texts[1];
        ASSERT_EQ(got > 0, wanted > 0) << texts[0] << " | " << texts[1];
    }
}

// Lines are copied into blocks one after the other: a line that does not fit in what is left
// of a block, or in a block at all, and an empty one, come back whole, as does every line
// before them, and a cleared store keeps lines again.
TEST(TListBoxLineStore, KeepsEveryLineWholeAcrossBlocksAndAfterClear) {
    TLineStore store;
    std::vector<std::string> texts;
    for (int i = 0; i < 60000; ++i) {
        texts.push_back("line " + std::to_string(i));
        if (i == 30000) {
            texts.push_back(std::string(300000, 'x'));
            texts.push_back("");
        }
    }
    std::vector<std::string_view> kept;
    for (const std::string& text : texts) {
        kept.push_back(store.Keep(text));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(kept[i], texts[i]) << i;
    }
    store.Clear();
    EXPECT_EQ(store.Keep("again"), "again");
}

// Lines are drawn whole: a line wider than the list is neither cut nor shortened, and the
// list scrolls sideways to its end.
TEST_F(TListBoxTest, ALongLineIsShownWholeWithASidewaysScrollBar) {
    const std::string longLine =
        "Deleted inetOrgPerson: someone.With.A.Very.Long.Name.Deep.Down.In.The.Tree.Acme";
    for (bool sorted : {false, true}) {
        box.Clear();
        box.SetSorted(sorted);
        Append({"short", longLine, "tiny"});
        QApplication::processEvents();
        std::vector<std::string> texts = Texts(box);
        auto at = std::find(texts.begin(), texts.end(), longLine) - texts.begin();
        QModelIndex row = box.model()->index(static_cast<int>(at), 0);
        int drawn = box.fontMetrics().horizontalAdvance(QString::fromStdString(longLine));
        EXPECT_EQ(box.textElideMode(), Qt::ElideNone);
        EXPECT_GE(box.visualRect(row).width(), drawn) << "sorted " << sorted;
        EXPECT_GT(box.horizontalScrollBar()->maximum(), 0) << "sorted " << sorted;
    }
    box.Clear();
    Append({"short"});
    QApplication::processEvents();
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
}

// A line appended goes after the shown lines equal to it as well as the waiting ones.
TEST_F(TListBoxTest, AppendedLinesFollowEqualShownAndWaitingLines) {
    box.SetSorted(true);
    Append({"b", "d"});
    ASSERT_EQ(box.ItemText(0), "b");
    ASSERT_EQ(box.model()->rowCount(), 2);
    Append({"B", "a", "b", "c", "A"});
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "A", "b", "B", "b", "c", "d"}));
}

TEST_F(TListBoxTest, OutOfRangeIndexesThrowAsInThePlainList) {
    Append({"only"});
    EXPECT_THROW(box.ItemText(1), std::out_of_range);
    EXPECT_THROW(box.ItemText(-1), std::out_of_range);
    EXPECT_EQ(box.ItemCount(), 1);
}

TEST_F(TListBoxTest, SwitchingSortOnSortsTheLinesAndOffKeepsTheirOrder) {
    Append({"c", "A", "b"});
    box.SetSorted(true);
    EXPECT_TRUE(box.Sorted());
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"A", "b", "c"}));
    box.SetSorted(false);
    EXPECT_FALSE(box.Sorted());
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"A", "b", "c"}));
    box.Items().Append("a0");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"A", "b", "c", "a0"}));
}

// As the containers list gets its "[ .. ]": after the sorted listing, lines still waiting.
TEST_F(TListBoxTest, ALineInsertedFirstInAnUnsortedListComesFirst) {
    box.SetSorted(true);
    Append({"Sales", "Marketing"});
    box.SetSorted(false);
    box.InsertFirst("[ .. ]");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"[ .. ]", "Marketing", "Sales"}));
    Append({"Zulu"});
    box.InsertFirst("top");
    EXPECT_EQ(Texts(box),
              (std::vector<std::string>{"top", "[ .. ]", "Marketing", "Sales", "Zulu"}));
}

TEST_F(TListBoxTest, ALineInsertedFirstInASortedListGoesInOrder) {
    box.SetSorted(true);
    Append({"b", "d"});
    box.InsertFirst("e");
    box.InsertFirst("a");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "b", "d", "e"}));
}

// Many lines, checked against a plain vector: arrival order, then sorting them all, then
// filing more among them must agree with it.
TEST_F(TListBoxTest, ManyLinesAgreeWithAPlainList) {
    std::mt19937 random(7);
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        expected.push_back("line" + std::to_string(random() % 500));
        box.Items().Append(expected.back());
    }
    ASSERT_EQ(Texts(box), expected);
    box.SetSorted(true);
    std::stable_sort(expected.begin(), expected.end());
    ASSERT_EQ(Texts(box), expected);
    for (int i = 0; i < 2000; ++i) {
        std::string text = "line" + std::to_string(random() % 700);
        box.Items().Append(text);
        expected.insert(std::upper_bound(expected.begin(), expected.end(), text), text);
    }
    EXPECT_EQ(Texts(box), expected);
    EXPECT_EQ(box.model()->rowCount(), box.ItemCount());
    EXPECT_EQ(box.model()->index(4321, 0).data().toString().toStdString(), expected[4321]);
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

// Log lines share long beginnings and repeat, and arrive in thousands between two turns of
// the event loop: the order must hold across every merge, read at any time.
TEST_F(TListBoxTest, LongSharedBeginningsAndRepeatsStayInOrderAcrossMerges) {
    box.SetSorted(true);
    std::mt19937 random(11);
    std::vector<std::string> expected;
    auto before = [](const std::string& a, const std::string& b) {
        return UpperAscii(a) < UpperAscii(b);
    };
    const std::string shared = "Deleted inetOrgPerson: a beginning longer than any key ";
    for (int i = 0; i < 12000; ++i) {
        std::string text = (random() % 2 != 0 ? shared : UpperAscii(shared)) +
                           std::to_string(random() % 300) + (random() % 5 == 0 ? "x" : "");
        if (random() % 7 == 0) {
            text = "Error deleting " + std::to_string(random() % 3);
        }
        auto place = std::upper_bound(expected.begin(), expected.end(), text, before);
        int index = static_cast<int>(place - expected.begin());
        box.Items().Append(text);
        expected.insert(place, text);
        if (i % 997 == 0) {
            ASSERT_EQ(box.ItemText(index), text);
        }
        if (i % 1500 == 0) {
            QApplication::processEvents();
        }
    }
    ASSERT_EQ(Texts(box), expected);
}

TEST_F(TListBoxTest, LinesAddedBetweenEventsReachTheViewWhenTheLoopRuns) {
    box.SetSorted(true);
    Append({"c", "a", "b"});
    EXPECT_EQ(box.ItemCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.model()->rowCount() == 3; }, 2000));
    EXPECT_EQ(box.model()->index(0, 0).data().toString(), "a");
    EXPECT_EQ(box.model()->index(2, 0).data().toString(), "c");
}

TEST_F(TListBoxTest, SelectionFollowsItsLineWhenWaitingLinesLandBeforeIt) {
    box.SetSorted(true);
    Append({"m", "t"});
    box.SetItemIndex(0);
    Append({"b", "z", "a", "n"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.model()->rowCount() == 6; }, 2000));
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(box.ItemText(box.ItemIndex()), "m");
    // Read while lines still wait: the selection is placed among them first.
    Append({"c", "d"});
    EXPECT_EQ(box.ItemIndex(), 4);
    EXPECT_EQ(box.ItemText(4), "m");
}

TEST_F(TListBoxTest, ClearEmptiesTheListAndTheSelection) {
    Append({"a", "b"});
    box.SetItemIndex(1);
    box.Items().Append("waiting");
    box.Clear();
    EXPECT_EQ(box.ItemCount(), 0);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.model()->rowCount(), 0);
}

TEST_F(TListBoxTest, SelectionIsSetReadAndFollowsItsLine) {
    EXPECT_EQ(box.ItemIndex(), -1);
    Append({"a", "b", "c"});
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetItemIndex(2);
    EXPECT_EQ(box.ItemIndex(), 2);
    box.InsertFirst("top");
    EXPECT_EQ(box.ItemIndex(), 3);
    EXPECT_EQ(box.ItemText(box.ItemIndex()), "c");
    box.SetItemIndex(-1);
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetItemIndex(1);
    box.SetItemIndex(99);
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(TListBoxTest, LinesAreFifteenPixelsHigh) {
    Append({"a", "b"});
    QApplication::processEvents();
    EXPECT_EQ(box.visualRect(box.model()->index(0, 0)).height(), 15);
    EXPECT_EQ(box.visualRect(box.model()->index(1, 0)).top(),
              box.visualRect(box.model()->index(0, 0)).top() + 15);
}

TEST_F(TListBoxTest, MouseClickSelectsAndSignalsClick) {
    Append({"a", "b", "c"});
    QApplication::processEvents();
    QSignalSpy clicks(&box, &TListBox::Click);
    QSignalSpy doubleClicks(&box, &TListBox::DblClick);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, CentreOf(1));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(doubleClicks.count(), 0);
    // A click below the last line selects nothing and is no click on a line.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(10, 140));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(TListBoxTest, DoubleClickSignalsClickThenDblClick) {
    Append({"a", "b", "c"});
    QApplication::processEvents();
    QSignalSpy clicks(&box, &TListBox::Click);
    QSignalSpy doubleClicks(&box, &TListBox::DblClick);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, CentreOf(2));
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, CentreOf(2));
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_GE(clicks.count(), 1);
    EXPECT_EQ(box.ItemIndex(), 2);
}

TEST_F(TListBoxTest, KeyboardMovesSelectionAndSignalsClickButSettingItDoesNot) {
    Append({"a", "b", "c"});
    QSignalSpy clicks(&box, &TListBox::Click);
    box.SetItemIndex(0);
    EXPECT_EQ(clicks.count(), 0);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.ItemIndex(), 2);
    EXPECT_EQ(clicks.count(), 2);
    // At the last line Down moves nothing, so there is no click.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(clicks.count(), 2);
}

}  // namespace
