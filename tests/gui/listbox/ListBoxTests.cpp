// The list box: order of lines, lookup through its string list, switching the order on and
// off, inserting at the top, and the selection with its signals, on a shown window.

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
#include <vector>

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

    // Through Add, which finds each line's index, or Append, which files lines in batches.
    void Add(const std::vector<std::string>& texts, bool append = false) {
        for (const std::string& text : texts) {
            if (append) {
                box.Items().Append(text);
            } else {
                box.Items().Add(text);
            }
        }
    }

    QPoint CentreOf(int row) { return box.visualRect(box.model()->index(row, 0)).center(); }

    TListBox box;
};

TEST_F(TListBoxTest, StartsUnsortedAndAppendsInArrivalOrder) {
    EXPECT_FALSE(box.Sorted());
    EXPECT_EQ(box.Items().AddObject("b", 1), 0);
    EXPECT_EQ(box.Items().AddObject("A", 2), 1);
    box.Items().AppendObject("c", 3);
    EXPECT_EQ(box.Items().AddObject("a", 4), 3);
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"b", "A", "c", "a"}));
    EXPECT_EQ(box.Items().Object(1), 2);
    EXPECT_EQ(box.Items().Object(2), 3);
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
    };
    for (bool append : {false, true}) {
        for (const TCase& c : cases) {
            box.Clear();
            box.SetSorted(true);
            Add(c.arrivals, append);
            EXPECT_EQ(Texts(box), c.order) << "append " << append;
            box.SetSorted(false);
        }
    }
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
                                             "\xC3\x9F"};
    const std::string shared(70, 'm');
    std::mt19937 random(5);
    for (int round = 0; round < 4000; ++round) {
        std::string texts[2];
        for (std::string& text : texts) {
            text = round % 3 == 0 ? shared : "";
            for (int n = static_cast<int>(random() % 6); n >= 0; --n) {
                text += pieces[random() % pieces.size()];
            }
        }
        int collated =
            collator.compare(QString::fromStdString(texts[0]), QString::fromStdString(texts[1]));
        int wanted = collated != 0 ? collated : CompareTextAscii(texts[0], texts[1]);
        int got = CompareLineTexts(texts[0], texts[1]);
        ASSERT_EQ(got < 0, wanted < 0) << texts[0] << " | " << texts[1];
        ASSERT_EQ(got > 0, wanted > 0) << texts[0] << " | " << texts[1];
    }
}

// Lines are drawn whole: a line wider than the list is neither cut nor shortened, and the
// list scrolls sideways to its end.
TEST_F(TListBoxTest, ALongLineIsShownWholeWithASidewaysScrollBar) {
    const std::string longLine =
        "Deleted inetOrgPerson: someone.With.A.Very.Long.Name.Deep.Down.In.The.Tree.Acme";
    for (bool sorted : {false, true}) {
        box.Clear();
        box.SetSorted(sorted);
        Add({"short", longLine, "tiny"}, sorted);
        QApplication::processEvents();
        QModelIndex row = box.model()->index(box.Items().IndexOf(longLine), 0);
        int drawn = box.fontMetrics().horizontalAdvance(QString::fromStdString(longLine));
        EXPECT_EQ(box.textElideMode(), Qt::ElideNone);
        EXPECT_GE(box.visualRect(row).width(), drawn) << "sorted " << sorted;
        EXPECT_GT(box.horizontalScrollBar()->maximum(), 0) << "sorted " << sorted;
    }
    box.Clear();
    Add({"short"});
    QApplication::processEvents();
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
}

// A line appended goes after the shown lines equal to it as well as the waiting ones, and a
// line added for its index after appended ones counts them.
TEST_F(TListBoxTest, AppendedLinesFollowEqualShownLinesAndCountForLaterIndexes) {
    box.SetSorted(true);
    box.Items().AddObject("b", 1);
    box.Items().AddObject("d", 2);
    ASSERT_EQ(box.ItemText(0), "b");
    box.Items().AppendObject("B", 3);
    box.Items().AppendObject("a", 4);
    box.Items().AppendObject("b", 5);
    EXPECT_EQ(box.Items().AddObject("c", 6), 4);
    box.Items().AppendObject("A", 7);
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "A", "b", "B", "b", "c", "d"}));
    std::vector<intptr_t> objects;
    for (int i = 0; i < box.ItemCount(); ++i) {
        objects.push_back(box.Items().Object(i));
    }
    EXPECT_EQ(objects, (std::vector<intptr_t>{4, 7, 1, 3, 5, 6, 2}));
}

TEST_F(TListBoxTest, AddObjectReturnsTheIndexWhereTheLineWent) {
    box.SetSorted(true);
    EXPECT_EQ(box.Items().AddObject("m", 10), 0);
    EXPECT_EQ(box.Items().AddObject("z", 11), 1);
    EXPECT_EQ(box.Items().AddObject("a", 12), 0);
    EXPECT_EQ(box.Items().AddObject("n", 13), 2);
    EXPECT_EQ(box.Items().Object(2), 13);
    EXPECT_EQ(box.Items().Object(0), 12);
}

TEST_F(TListBoxTest, IndexOfFindsTheFirstEqualLineIgnoringCase) {
    for (bool sorted : {false, true}) {
        box.Clear();
        box.SetSorted(sorted);
        Add({"Zeta", "alpha", "Beta", "ALPHA", "beta"});
        std::vector<std::string> texts = Texts(box);
        for (std::string probe : {"beta", "BETA", "Alpha", "zeta"}) {
            int index = box.Items().IndexOf(probe);
            ASSERT_GE(index, 0) << probe;
            auto first = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) {
                return QString::fromStdString(t).compare(QString::fromStdString(probe),
                                                         Qt::CaseInsensitive) == 0;
            });
            EXPECT_EQ(index, first - texts.begin()) << probe << " sorted " << sorted;
        }
        EXPECT_EQ(box.Items().IndexOf("gamma"), -1);
        EXPECT_EQ(box.Items().IndexOf("alph"), -1);
        EXPECT_EQ(box.Items().IndexOf(""), -1);
    }
}

TEST_F(TListBoxTest, OutOfRangeIndexesThrowAsInThePlainList) {
    Add({"only"});
    EXPECT_THROW(box.Items().Get(1), std::out_of_range);
    EXPECT_THROW(box.Items().Object(-1), std::out_of_range);
    EXPECT_THROW(box.ItemText(5), std::out_of_range);
    EXPECT_THROW(box.InsertItem(3, "far"), std::out_of_range);
    EXPECT_EQ(box.ItemCount(), 1);
}

TEST_F(TListBoxTest, SwitchingSortOnSortsTheLinesAndOffKeepsTheirOrder) {
    Add({"c", "A", "b"});
    box.SetSorted(true);
    EXPECT_TRUE(box.Sorted());
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"A", "b", "c"}));
    box.SetSorted(false);
    EXPECT_FALSE(box.Sorted());
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"A", "b", "c"}));
    box.Items().Add("a0");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"A", "b", "c", "a0"}));
    EXPECT_EQ(box.Items().IndexOf("A0"), 3);
}

TEST_F(TListBoxTest, InsertAtTopOfAnUnsortedListComesFirst) {
    box.SetSorted(true);
    Add({"Sales", "Marketing"});
    box.SetSorted(false);
    box.InsertItem(0, "[ .. ]");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"[ .. ]", "Marketing", "Sales"}));
    box.InsertItem(3, "Zulu", 7);
    box.InsertItem(1, "middle");
    EXPECT_EQ(Texts(box),
              (std::vector<std::string>{"[ .. ]", "middle", "Marketing", "Sales", "Zulu"}));
    EXPECT_EQ(box.Items().Object(4), 7);
}

TEST_F(TListBoxTest, InsertIntoASortedListKeepsItInOrder) {
    box.SetSorted(true);
    Add({"b", "d"});
    box.InsertItem(0, "e");
    box.InsertItem(2, "a");
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"a", "b", "d", "e"}));
}

// Many lines at random places, checked against a plain vector: position and order must hold
// through every block split and merge.
TEST_F(TListBoxTest, ManyLinesAgreeWithAPlainList) {
    std::mt19937 random(7);
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        int at = static_cast<int>(random() % (expected.size() + 1));
        std::string text = "line" + std::to_string(random() % 500);
        box.InsertItem(at, text, i);
        expected.insert(expected.begin() + at, text);
    }
    ASSERT_EQ(Texts(box), expected);
    box.SetSorted(true);
    std::stable_sort(expected.begin(), expected.end());
    ASSERT_EQ(Texts(box), expected);
    for (int i = 0; i < 2000; ++i) {
        std::string text = "line" + std::to_string(random() % 700);
        box.Items().Add(text);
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
// the event loop: order, returned indexes and lookups must hold across every merge.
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
        // Lines added for their index, then a run of appended lines longer than a batch,
        // then the two ways in turn.
        int way = i / 4500;
        if (way == 0 || (way == 2 && i % 2 == 0)) {
            ASSERT_EQ(box.Items().Add(text), index) << text;
        } else {
            box.Items().Append(text);
        }
        expected.insert(place, text);
        if (i % 997 == 0) {
            ASSERT_EQ(box.ItemText(index), text);
        }
        if (i % 1500 == 0) {
            QApplication::processEvents();
        }
    }
    ASSERT_EQ(Texts(box), expected);
    for (const std::string& probe :
         {shared + "17", UpperAscii(shared) + "299x", std::string("error DELETING 2")}) {
        auto first = std::lower_bound(expected.begin(), expected.end(), probe, before);
        bool present = first != expected.end() && UpperAscii(*first) == UpperAscii(probe);
        EXPECT_EQ(box.Items().IndexOf(probe), present ? first - expected.begin() : -1) << probe;
    }
}

TEST_F(TListBoxTest, LinesAddedBetweenEventsReachTheViewWhenTheLoopRuns) {
    box.SetSorted(true);
    Add({"c", "a", "b"});
    EXPECT_EQ(box.ItemCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.model()->rowCount() == 3; }, 2000));
    EXPECT_EQ(box.model()->index(0, 0).data().toString(), "a");
    EXPECT_EQ(box.model()->index(2, 0).data().toString(), "c");
}

TEST_F(TListBoxTest, SelectionFollowsItsLineWhenWaitingLinesLandBeforeIt) {
    for (bool append : {false, true}) {
        box.Clear();
        box.SetSorted(true);
        Add({"m", "t"});
        box.SetItemIndex(0);
        Add({"b", "z", "a", "n"}, append);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.model()->rowCount() == 6; }, 2000));
        EXPECT_EQ(box.ItemIndex(), 2) << "append " << append;
        EXPECT_EQ(box.ItemText(box.ItemIndex()), "m");
        // Read while lines still wait: the selection is placed among them first.
        Add({"c", "d"}, append);
        EXPECT_EQ(box.ItemIndex(), 4) << "append " << append;
        EXPECT_EQ(box.ItemText(4), "m");
    }
}

TEST_F(TListBoxTest, ClearEmptiesTheListAndTheSelection) {
    Add({"a", "b"});
    box.SetItemIndex(1);
    box.Items().Add("waiting");
    box.Clear();
    EXPECT_EQ(box.ItemCount(), 0);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.model()->rowCount(), 0);
}

TEST_F(TListBoxTest, SelectionIsSetReadAndFollowsItsLine) {
    EXPECT_EQ(box.ItemIndex(), -1);
    Add({"a", "b", "c"});
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetItemIndex(2);
    EXPECT_EQ(box.ItemIndex(), 2);
    box.InsertItem(0, "top");
    EXPECT_EQ(box.ItemIndex(), 3);
    EXPECT_EQ(box.ItemText(box.ItemIndex()), "c");
    box.SetItemIndex(-1);
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetItemIndex(1);
    box.SetItemIndex(99);
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(TListBoxTest, LinesAreFifteenPixelsHigh) {
    Add({"a", "b"});
    QApplication::processEvents();
    EXPECT_EQ(box.visualRect(box.model()->index(0, 0)).height(), 15);
    EXPECT_EQ(box.visualRect(box.model()->index(1, 0)).top(),
              box.visualRect(box.model()->index(0, 0)).top() + 15);
}

TEST_F(TListBoxTest, MouseClickSelectsAndSignalsClick) {
    Add({"a", "b", "c"});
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
    Add({"a", "b", "c"});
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
    Add({"a", "b", "c"});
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
