// The clipboard text as ISO 8859-1 bytes with CR LF line ends.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <string>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The clipboard must
// be closed again, or the next open would fail.
std::string ReadBack() {
    std::string bytes;
    EXPECT_TRUE(plat::OpenClipboard(0));
    plat::GetClipboardText(bytes);
    plat::CloseClipboard();
    return bytes;
}

TEST(ClipboardPlatform, ForeignTextBecomesLatin1WithCrLf) {
    // A lone LF gains a CR, while an existing CR LF and a lone CR stay as they are. The explicit
    // length 8 keeps the null and "here" in the QString, so it is the reading that stops at the
    // null.
    const struct {
        QString system;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("caf\u00e9 \u00a2"), "caf\xe9 \xa2"},
        {QStringLiteral("\u20ac5 \U0001F600!"), "?5 ?!"}, // one "?" per character
        {QStringLiteral("a\nb\r\nc\rd"), "a\r\nb\r\nc\rd"},
        {QString::fromUtf16(u"cut\u0000here", 8), "cut"},
        {QString(100000, QChar('x')), std::string(100000, 'x')},
    };
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText(c.system);
        // Only the first 20 characters go into the message, so the case of 100000 does not flood
        // the log.
        EXPECT_EQ(ReadBack(), c.bytes) << c.system.left(20).toStdString();
    }
}

TEST(ClipboardPlatform, ProgramTextReachesOtherProgramsWithSystemLineEnds) {
    ASSERT_TRUE(plat::OpenClipboard(0));
    plat::EmptyClipboard();
    plat::SetClipboardText("A\xe9\r\nB\rC");
    plat::CloseClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A\u00e9\nB\rC"));
    EXPECT_EQ(ReadBack(), "A\xe9\r\nB\rC");
}

TEST(ClipboardPlatform, OpenFailsWhileOpenOrRefused) {
    ASSERT_TRUE(plat::OpenClipboard(0));
    EXPECT_FALSE(plat::OpenClipboard(0));
    plat::CloseClipboard();
    // The clipboard is closed at this point, so the failure below comes from the refusal alone.
    plat::SetClipboardOpenRefused(true);
    EXPECT_FALSE(plat::OpenClipboard(0));
    plat::SetClipboardOpenRefused(false);
    EXPECT_TRUE(plat::OpenClipboard(0));
    plat::CloseClipboard();
}

} // namespace
