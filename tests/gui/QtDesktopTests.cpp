// The desktop seam on Qt: cursor, message boxes, event processing and the shell's open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "TQtDesktop.h"

TEST(QtDesktop, HourglassIsTheOverrideCursorAndDefaultRemovesIt) {
    TQtDesktop desktop;
    desktop.SetScreenCursor(TCursorShape::Hourglass);
    // Qt keeps override cursors on a stack. If the second call pushed another one, the single
    // Default below would take off just one of them and the hourglass would stay.
    desktop.SetScreenCursor(TCursorShape::Hourglass);
    EXPECT_EQ(desktop.ScreenCursor(), TCursorShape::Hourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    desktop.SetScreenCursor(TCursorShape::Default);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(desktop.ScreenCursor(), TCursorShape::Default);
}

TEST(QtDesktop, MessageBoxesCarryTheirSymbolAndButtons) {
    TQtDesktop desktop;
    struct TSeen {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text;
        int buttons = 0;
    } seen;
    // MessageBox does not return until the box is answered, so the answer is arranged beforehand:
    // the timer fires once the box's own event loop runs, finds the box as the active modal
    // window, notes what it shows and clicks. The answer is captured by copy because the timer
    // fires after this lambda has returned.
    auto answerWith = [&](QMessageBox::StandardButton answer) {
        QTimer::singleShot(0, [&seen, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Noted before the click, because the click ends the box.
            seen = {box->icon(), box->text(), static_cast<int>(box->buttons().size())};
            box->button(answer)->click();
        });
    };

    answerWith(QMessageBox::Abort);
    EXPECT_EQ(desktop.MessageBox(TMsgKind::Warning, "Sure ?", TMsgButtons::OkAbort),
              TMsgAnswer::Abort);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.text.toStdString(), "Sure ?");
    EXPECT_EQ(seen.buttons, 2);

    answerWith(QMessageBox::Ok);
    EXPECT_EQ(desktop.MessageBox(TMsgKind::Error, "Failed", TMsgButtons::Ok), TMsgAnswer::Ok);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
}

// The details are a second paragraph in sight, and neither part is read as markup.
TEST(QtDesktop, ADetailedBoxShowsItsDetailsAsPlainText) {
    TQtDesktop desktop;
    QString informative;
    // Starts as the opposite of what is expected, so PlainText below can come from the box alone.
    Qt::TextFormat format = Qt::RichText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        informative = box->informativeText();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(desktop.DetailedMessageBox(TMsgKind::Error, "Could not <b>start</b>",
                                         "/tmp/w.json: line 3: <i>bad</i>", TMsgButtons::Ok),
              TMsgAnswer::Ok);
    // The details are decoded as HTML before the comparison. The tags survive this only if they
    // were escaped; a bare <i> would be taken as markup and vanish from the text.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(informative).toPlainText().toStdString(),
              "/tmp/w.json: line 3: <i>bad</i>");
    EXPECT_EQ(format, Qt::PlainText);
}

TEST(QtDesktop, ProcessMessagesRunsTheEventLoopOnlyNowAndThen) {
    TQtDesktop desktop;
    int delivered = 0;
    QObject receiver;
    auto post = [&] {
        // A queued call waits until the event loop runs, so delivered shows whether
        // ProcessMessages really ran it.
        QMetaObject::invokeMethod(
            &receiver, [&] { ++delivered; }, Qt::QueuedConnection);
    };

    post();
    desktop.ProcessMessages();
    EXPECT_EQ(delivered, 1);
    post();
    desktop.ProcessMessages();  // straight after: only the clock is read
    EXPECT_EQ(delivered, 1);
    // qSleep handles no events, unlike qWait, so the second call can be delivered by
    // ProcessMessages alone. The 5 ms on top take the wait clearly past the interval.
    QTest::qSleep(TQtDesktop::kProcessIntervalMs + 5);
    desktop.ProcessMessages();
    EXPECT_EQ(delivered, 2);
}

TEST(QtDesktop, AProgramIsStartedDirectlyWithItsParameters) {
    TQtDesktop desktop;
    // The process number keeps test runs at the same time out of each other's folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("treefell-shell-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string script = (folder / "record.sh").string();
    // The script writes each argument followed by "|" and then renames the result. The file out
    // thus appears complete in one step, and the loop below may read it as soon as it exists.
    std::ofstream(script)
        << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$PWD/out.tmp\"\nmv \"$PWD/out.tmp\" \"$PWD/out\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    // As with ShellExecute on Windows, a result above 32 means that the program was started.
    // Quotes hold "two three" together as one argument, while $HOME and the semicolon arrive
    // unchanged because no shell reads the line.
    EXPECT_GT(desktop.ShellExecuteOpen(script, "one \"two three\" $HOME;x", folder.string(), 1),
              32);
    std::string out = (folder / "out").string();
    // The call returns without waiting for the program, so its result is polled for at most 500
    // times 10 ms, or 5 seconds.
    for (int wait = 0; wait < 500 && !std::filesystem::exists(out); ++wait) {
        QTest::qSleep(10);
    }
    std::ifstream in(out);
    std::string arguments((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(arguments, "one|two three|$HOME;x|");

    // An empty file name starts nothing and must give a result in the failure range.
    EXPECT_LE(desktop.ShellExecuteOpen("", "", "", 1), 32);
    std::filesystem::remove_all(folder);
}
