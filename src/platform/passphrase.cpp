/*
 * Asks for a secret in a modal Qt password field, unless a responder is installed, which then
 * answers from the prompt alone.
 */
#include "platform/passphrase.h"

#include "platform/qt_main_window.h"
#include "platform/qt_window_registry.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace plat {

namespace {
PassphraseResponder responder;
} // namespace

bool AskPassphrase(WindowHandle owner, const std::string& caption, const std::string& prompt,
                   std::string& answer) {
    if (responder) return responder(prompt, answer);
    // Without widgets nobody can be asked: as if the question was cancelled.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const ModalScope scope;
    bool ok = false;
    const QString text =
        QInputDialog::getText(WidgetOf(owner), QString::fromLatin1(caption),
                              QString::fromLatin1(prompt), QLineEdit::Password, QString(), &ok);
    // A cancelled dialog leaves the caller's string untouched. An accepted empty field still
    // returns true, with an empty answer. The text comes back as UTF-8, while caption and prompt
    // are read as Latin-1.
    if (ok) answer = text.toStdString();
    return ok;
}

void SetPassphraseResponder(PassphraseResponder r) {
    responder = std::move(r);
}

} // namespace plat
