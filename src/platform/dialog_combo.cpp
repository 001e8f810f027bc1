// Combo boxes and drop-down lists of the dialogs.
#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_window.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace plat {

namespace {

QComboBox* ComboOf(WindowHandle dialog, int id) {
    return qobject_cast<QComboBox*>(DialogControlWidget(dialog, id));
}

} // namespace

void SetComboText(QComboBox& combo, const QString& text) {
    const QSignalBlocker quiet(&combo);
    if (combo.isEditable()) {
        combo.setEditText(text);
        return;
    }
    // The match is exact, case included. Without one the list keeps its present entry.
    const int index = combo.findText(text);
    if (index >= 0) combo.setCurrentIndex(index);
}

void AddComboBoxString(WindowHandle dialog, int id, const std::string& text) {
    if (QComboBox* combo = ComboOf(dialog, id)) {
        const QSignalBlocker quiet(combo);
        // An editable box keeps its text when the list fills.
        const QString typed = combo->currentText();
        // Qt makes the first entry added to an empty box the current one, which would also put it
        // into the edit. The text is therefore saved before this call and put back after it; a
        // drop-down list simply keeps that first entry selected.
        combo->addItem(QString::fromLatin1(text));
        if (combo->isEditable()) combo->setEditText(typed);
    }
}

void SetComboBoxSelection(WindowHandle dialog, int id, int index) {
    if (QComboBox* combo = ComboOf(dialog, id)) {
        const QSignalBlocker quiet(combo);
        // An index of -1 leaves no entry selected, which GetComboBoxSelection then reports as -1.
        combo->setCurrentIndex(index);
    }
}

int GetComboBoxSelection(WindowHandle dialog, int id) {
    QComboBox* combo = ComboOf(dialog, id);
    return combo ? combo->currentIndex() : -1;
}

} // namespace plat
