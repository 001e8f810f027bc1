/*
 * Fills the caller's LogFont from an installed responder or, without one, from a modal Qt dialog.
 * Cancelling the dialog leaves the LogFont as it was.
 */
#include "platform/choose_font.h"
#include "platform/qt_main_window.h"

#include "platform/choose_font_mapping.h"
#include "platform/qt_window_registry.h"

#include <QFontDialog>

namespace plat {

namespace {
FontChooserResponder responder;
} // namespace

void SetFontChooserResponder(FontChooserResponder r) {
    responder = std::move(r);
}

int ChooseFont(ChooseFontRecord& record) {
    // Checked before the responder, which can therefore rely on a LogFont being present.
    if (!record.logFont) return 0;
    // Any answer other than 1 counts as cancelled.
    if (responder) return responder(record) == 1 ? 1 : 0;
    QFontDialog dialog(WidgetOf(record.owner));
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (record.flags & CF_FIXEDPITCHONLY) options |= QFontDialog::MonospacedFonts;
    dialog.setOptions(options);
    if (record.flags & CF_INITTOLOGFONTSTRUCT)
        dialog.setCurrentFont(LogFontToQFont(*record.logFont));
    const ModalScope scope;
    if (dialog.exec() != QDialog::Accepted) return 0;
    QFontToLogFont(dialog.selectedFont(), *record.logFont);
    return 1;
}

} // namespace plat
