#include "TQtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <ctime>

#include "LaunchProgram.h"
#include "VisibleText.h"
#include "WrappedText.h"

namespace {

// A box's text may name a container, which must be shown whole. Its lines are made no wider
// than half the screen less the box's icon and margins, which a box takes as they are.
constexpr int kWidestText = 420;
constexpr int kNarrowestText = 120;
constexpr int kBoxBesideText = 100;

int TextWidth(const QMessageBox& box) {
    int screenWidth = box.screen()->availableGeometry().width();
    return std::max(kNarrowestText, std::min(kWidestText, screenWidth / 2 - kBoxBesideText));
}

QMessageBox::Icon IconOf(TMsgKind kind) {
    switch (kind) {
        case TMsgKind::Warning:
            return QMessageBox::Warning;
        case TMsgKind::Error:
            return QMessageBox::Critical;
        case TMsgKind::Information:
            return QMessageBox::Information;
        case TMsgKind::Confirmation:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

int64_t CoarseNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return Nanoseconds(now);
}

int64_t CoarseResolution() {
    static const int64_t resolution = [] {
        timespec step{};
        clock_getres(CLOCK_MONOTONIC_COARSE, &step);
        return Nanoseconds(step);
    }();
    return resolution;
}

constexpr int64_t kProcessIntervalNs = int64_t{TQtDesktop::kProcessIntervalMs} * 1000000;

}  // namespace

TCursorShape TQtDesktop::ScreenCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor ? TCursorShape::Hourglass
                                                                  : TCursorShape::Default;
}

void TQtDesktop::SetScreenCursor(TCursorShape shape) {
    if (shape == TCursorShape::Hourglass) {
        if (QApplication::overrideCursor() != nullptr) {
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        return;
    }
    while (QApplication::overrideCursor() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}

TMsgAnswer TQtDesktop::MessageBox(TMsgKind kind, const std::string& text, TMsgButtons buttons) {
    return DetailedMessageBox(kind, text, "", buttons);
}

TMsgAnswer TQtDesktop::DetailedMessageBox(TMsgKind kind, const std::string& text,
                                          const std::string& details, TMsgButtons buttons) {
    QMessageBox box(
        IconOf(kind), QString(MsgKindTitle(kind)), QString(),
        buttons == TMsgButtons::OkAbort ? QMessageBox::Ok | QMessageBox::Abort : QMessageBox::Ok,
        QApplication::activeWindow());
    box.setObjectName("MessageBox");
    // Messages carry names and reasons, which are never read as markup. The informative text
    // takes no format of its own, so it is handed over already escaped.
    box.setTextFormat(Qt::PlainText);
    box.setText(WrappedText(VisibleText(text), box.fontMetrics(), TextWidth(box)));
    if (!details.empty()) {
        box.setInformativeText(Qt::convertFromPlainText(VisibleText(details)));
    }
    return box.exec() == QMessageBox::Ok ? TMsgAnswer::Ok : TMsgAnswer::Abort;
}

// The coarse clock lags by at most its resolution, so while its reading plus that is still
// short of the interval, the interval has not passed: most calls read only that clock, which
// costs a fraction of the precise one.
void TQtDesktop::ProcessMessages() {
    if (sinceProcessed.isValid() &&
        (CoarseNanoseconds() - coarseProcessed + CoarseResolution() < kProcessIntervalNs ||
         sinceProcessed.elapsed() < kProcessIntervalMs)) {
        return;
    }
    QCoreApplication::processEvents();
    sinceProcessed.start();
    coarseProcessed = CoarseNanoseconds();
}

int TQtDesktop::ShellExecuteOpen(const std::string& file, const std::string& parameters,
                                 const std::string& folder, int /*show*/) {
    if (IsExecutableFile(file)) {
        return LaunchProgram(file, SplitParameters(parameters), folder, false);
    }
    if (file.empty()) {
        return kShellFileNotFound;
    }
    QUrl address =
        QUrl::fromUserInput(QString::fromStdString(file), QString::fromStdString(folder));
    if (!address.isValid()) {
        return kShellFileNotFound;
    }
    return QDesktopServices::openUrl(address) ? kShellStarted : kShellNoAssociation;
}
