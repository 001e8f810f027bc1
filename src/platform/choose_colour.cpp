#include "platform/choose_colour.h"
#include "platform/qt_main_window.h"

#include "platform/qt_window_registry.h"

#include <QColorDialog>

namespace plat {

namespace {

ColourChooserResponder responder;

QColor ToQColor(Colour c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
Colour FromQColor(const QColor& c) {
    return MakeColour(c.red(), c.green(), c.blue());
}

} // namespace

void SetColourChooserResponder(ColourChooserResponder r) {
    responder = std::move(r);
}

int ChooseColor(ChooseColourRecord& record) {
    if (responder) return responder(record) == 1 ? 1 : 0;
    // Qt keeps one set of custom colours for the process; the caller's array
    // is the one that counts, so it is copied in and back out.
    if (record.customColours)
        for (int i = 0; i < CustomColourCount; ++i)
            QColorDialog::setCustomColor(i, ToQColor(record.customColours[i]));
    QColorDialog dialog(WidgetOf(record.owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (record.flags & CC_RGBINIT) dialog.setCurrentColor(ToQColor(record.rgbResult));
    const ModalScope scope;
    const bool chosen = dialog.exec() == QDialog::Accepted;
    if (record.customColours)
        for (int i = 0; i < CustomColourCount; ++i)
            record.customColours[i] = FromQColor(QColorDialog::customColor(i));
    if (!chosen) return 0;
    record.rgbResult = FromQColor(dialog.selectedColor());
    return 1;
}

} // namespace plat
