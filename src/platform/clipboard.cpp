/*
 * Moves text between the program's byte strings and Qt's clipboard, translating through the screen
 * character table in force at the time of the call. The open flag only decides whether
 * OpenClipboard succeeds; the calls that read, set or empty the clipboard do not check it. Without
 * an application object there is no system clipboard, and only the primary selection still works,
 * from a string kept here.
 */
#include "platform/clipboard.h"

#include "platform/character_set.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace plat {

namespace {

bool openRefused = false;
bool isOpen = false;

QClipboard* SystemClipboard() {
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

// The program's CR LF line ends become the system's LF; other bytes stand
// for the characters of the screen's character set.
QString ToSystemText(const std::string& bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Drops the CR only in front of an LF: "A\r\nB" becomes "A\nB", while a lone CR stays.
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.append(QChar(ScreenCharacter(b)));
    }
    return text;
}

std::string FromSystemText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    char previous = 0;
    // Whole code points, so a character outside the BMP gives one "?", not two.
    for (const char32_t code : text.toUcs4()) {
        if (code == 0) break;
        const int screenByte = ScreenByte(code);
        const char b = screenByte >= 0 ? static_cast<char>(screenByte) : '?';
        // Looks at the byte written before, so "a\nb" gains a CR but "a\r\nb" does not get a
        // second one.
        if (b == '\n' && previous != '\r') bytes.push_back('\r');
        bytes.push_back(b);
        previous = b;
    }
    return bytes;
}

} // namespace

bool OpenClipboard(WindowHandle) {
    // A second open fails until CloseClipboard, so each successful open needs its close.
    if (openRefused || isOpen || !SystemClipboard()) return false;
    isOpen = true;
    return true;
}

void CloseClipboard() {
    isOpen = false;
}

void EmptyClipboard() {
    if (QClipboard* clipboard = SystemClipboard()) clipboard->clear();
}

void SetClipboardText(const std::string& bytes) {
    if (QClipboard* clipboard = SystemClipboard()) clipboard->setText(ToSystemText(bytes));
}

bool GetClipboardText(std::string& bytes) {
    bytes.clear();
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    const QString text = clipboard->text();
    // A null string means no text; an empty one that is not null still returns true, with no
    // bytes.
    if (text.isNull()) return false;
    bytes = FromSystemText(text);
    return true;
}

namespace {

std::string ownPrimary; // where the system has no primary selection

} // namespace

void SetPrimarySelectionText(const std::string& bytes) {
    QClipboard* clipboard = SystemClipboard();
    // GetPrimarySelectionText makes the same test, so it reads from the place this call wrote to.
    if (clipboard && clipboard->supportsSelection())
        clipboard->setText(ToSystemText(bytes), QClipboard::Selection);
    else
        ownPrimary = bytes;
}

bool GetPrimarySelectionText(std::string& bytes) {
    bytes.clear();
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard || !clipboard->supportsSelection()) {
        bytes = ownPrimary;
        // The kept string cannot tell "never set" from "set to nothing"; both report no selection.
        return !bytes.empty();
    }
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isNull()) return false;
    bytes = FromSystemText(text);
    return true;
}

void SetClipboardOpenRefused(bool refused) {
    openRefused = refused;
}

} // namespace plat
