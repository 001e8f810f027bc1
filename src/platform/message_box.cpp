/*
 * Shows modal message boxes chosen by flag bits and turns the button pressed into an ID code.
 * MessageBox tries three routes in order: an installed responder, standard error when there is no
 * QApplication, then a real QMessageBox. The responder and the beep count are shared by the whole
 * process.
 */
#include "platform/message_box.h"
#include "platform/qt_main_window.h"

#include "platform/qt_window_registry.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace plat {

namespace {
MessageBoxResponder responder;
int beeps = 0;
} // namespace

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
               unsigned flags) {
    if (responder) return responder(text, caption, flags);
    // A plain QCoreApplication fails this cast just as a missing instance does; Qt aborts when a
    // widget is created without a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets to show it with: the text goes to standard error and
        // the answer is the one that changes nothing.
        std::fprintf(stderr, "%s: %s\n", caption.empty() ? "Error" : caption.c_str(),
                     text.c_str());
        const unsigned buttons = flags & 0x0F;
        return buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
    const ModalScope scope;
    QMessageBox box(WidgetOf(owner));
    box.setWindowTitle(caption.empty() ? QStringLiteral("Error") : QString::fromLatin1(caption));
    box.setText(QString::fromLatin1(text));
    // The icon and the buttons sit in separate groups of four bits, so each switch masks out its
    // own. An unlisted icon value shows no icon.
    switch (flags & 0xF0) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Closing the box without choosing Yes counts as No, as it counts as Cancel above.
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
}

void MessageBeep(unsigned) {
    // Counted before the check, so the count also grows where no sound can be made.
    ++beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void SetMessageBoxResponder(MessageBoxResponder r) {
    responder = std::move(r);
}
int BeepCount() {
    return beeps;
}

} // namespace plat
