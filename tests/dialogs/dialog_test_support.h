// Driving modal dialogs from tests: the hook acts once the dialog is shown.
#pragma once

#include "platform/dialog.h"
#include "platform/dialog_window.h"
#include "platform/qt_window_registry.h"

#include <QPoint>
#include <QTest>
#include <QWidget>

#include <functional>

// Runs 'act' on the first dialog shown, then clears the hook.
class DialogHook {
  public:
    explicit DialogHook(std::function<void(plat::WindowHandle)> act) {
        plat::SetDialogShownHook([this, act = std::move(act)](plat::WindowHandle dialog) {
            shown = dialog;
            ++count;
            plat::SetDialogShownHook({});
            act(dialog);
            // A dialog the test left open would hang the test: end it, visibly.
            if (plat::IsDialogOpen(dialog)) {
                leftOpen = true;
                plat::EndDialog(dialog, LeftOpenResult);
            }
        });
    }
    ~DialogHook() { plat::SetDialogShownHook({}); }
    static constexpr int LeftOpenResult = -2;
    plat::WindowHandle shown = plat::NoWindow;
    int count = 0;
    bool leftOpen = false;
};

// A user's click on a control (the left part, where a check box has its mark).
inline void ClickControl(plat::WindowHandle dialog, int id) {
    QWidget* widget = plat::DialogControlWidget(dialog, id);
    if (widget) QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
}

inline void ClickDialog(plat::WindowHandle dialog, int x, int y) {
    if (QWidget* widget = plat::WidgetOf(dialog))
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(x, y));
}

#include "core/code_tables.h"
#include "core/settings.h"
#include "platform/profile.h"
#include "support/program_fixture.h"

#include <QListWidget>

// The program started on a temporary INI file, with dialogs driven by hooks.
class DialogsTest : public ProgramTest {
  protected:
    std::string Ini(const char* key, const char* section = ProgramName) {
        return plat::GetPrivateProfileString(section, key, "<missing>", 256, IniPath());
    }
    static void ClickListRow(plat::WindowHandle dialog, int id, int row) {
        auto* list = qobject_cast<QListWidget*>(plat::DialogControlWidget(dialog, id));
        if (!list || !list->item(row)) return;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    static QString Text(plat::WindowHandle dialog, int id) {
        return QString::fromStdString(plat::GetDlgItemText(dialog, id, 256));
    }
};
