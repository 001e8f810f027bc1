// A user's choice of an entry of a combo box or drop-down list.
#pragma once

#include "platform/dialog_window.h"

#include <QComboBox>

inline bool ChooseComboEntry(plat::WindowHandle dialog, int id, int row) {
    auto* combo = qobject_cast<QComboBox*>(plat::DialogControlWidget(dialog, id));
    if (!combo || row < 0 || row >= combo->count()) return false;
    combo->setCurrentIndex(row);
    emit combo->activated(row); // what the popup sends when the user picks the row
    return true;
}

inline QStringList ComboEntries(plat::WindowHandle dialog, int id) {
    QStringList entries;
    if (auto* combo = qobject_cast<QComboBox*>(plat::DialogControlWidget(dialog, id)))
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
    return entries;
}
