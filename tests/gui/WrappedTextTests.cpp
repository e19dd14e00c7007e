// Lines laid out to a width: where they break, and that nothing else changes.

#include <gtest/gtest.h>

#include <QFontMetrics>

#include "GuiFonts.h"
#include "WrappedText.h"

// In a font of fixed pitch, so that a width is so many characters.
TEST(WrappedText, BreaksAfterTheLastBlankHyphenOrDotThatFitsElseAnywhere) {
    QFontMetrics metrics(CourierNewFont(12));
    struct TCase {
        const char* text;
        int columns;
        const char* wrapped;
    };
    const TCase cases[] = {
        {"Delete it now", 13, "Delete it now"},
        {"Delete it now", 11, "Delete it \nnow"},
        {"Sales-East.Acme", 12, "Sales-East.\nAcme"},
        {"Sales-East.Acme", 8, "Sales-\nEast.\nAcme"},
        {".Looong.Acme", 5, ".\nLooon\ng.\nAcme"},
        {"Looong", 2, "Lo\noo\nng"},
        {"Looong", 0, "L\no\no\no\nn\ng"},
        // A letter and its accent stay together.
        {"e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81",
         1, "e\xCC\x81\ne\xCC\x81\ne\xCC\x81"},
        // Lines already broken stay broken.
        {"Two\n\nlines", 5, "Two\n\nlines"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        int width = metrics.horizontalAdvance(QString(c.columns, 'x'));
        EXPECT_EQ(WrappedText(QString::fromUtf8(c.text), metrics, width).toStdString(), c.wrapped);
    }
}
