/*
 * Runs modal dialogs and gives the program calls that reach a dialog's controls by handle and
 * identifier. DialogBox builds a DialogWindow, sends WM_INITDIALOG, runs the modal loop unless the
 * procedure has already ended the dialog, then reads the result and deletes the window. The other
 * calls look the window up anew from its handle, so a handle that leads to no dialog or control
 * gives an empty or zero answer, or does nothing. Text crosses this boundary as Latin-1 bytes. The
 * list of open dialogs and the hook for tests are shared with DialogWindow.
 */
#include "platform/dialog.h"
#include "platform/qt_main_window.h"

#include "platform/dialog_internal.h"
#include "platform/dialog_window.h"
#include "platform/qt_window_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <cctype>

namespace plat {

namespace {

DialogShownHook shownHook;

// The size counts a terminating NUL that the string itself doesn't hold: 10 keeps at most 9 bytes,
// 1 gives an empty string, and so does 0 or less.
std::string ToLatin1(const QString& text, int size) {
    if (size <= 0) return {};
    std::string bytes = text.toLatin1().toStdString();
    if (bytes.size() > static_cast<std::size_t>(size - 1)) bytes.resize(size - 1);
    return bytes;
}

QListWidget* ListOf(WindowHandle dialog, int id) {
    return qobject_cast<QListWidget*>(DialogControlWidget(dialog, id));
}

} // namespace

// The pointers don't own their windows. The DialogWindow constructor appends to the list and the
// destructor removes, so creation order is nesting order.
std::vector<DialogWindow*>& OpenDialogs() {
    static std::vector<DialogWindow*> open;
    return open;
}

bool DialogShownHookSet() {
    return static_cast<bool>(shownHook);
}

void RunDialogShownHook(WindowHandle dialog) {
    // A copy: the hook may replace itself.
    DialogShownHook hook = shownHook;
    if (hook) hook(dialog);
}

void SetDialogShownHook(DialogShownHook hook) {
    shownHook = std::move(hook);
}

// Gives null when the handle's widget is not a DialogWindow, so a handle of another kind of window
// is harmless to the callers that test for it.
DialogWindow* DialogOf(WindowHandle dialog) {
    return dynamic_cast<DialogWindow*>(WidgetOf(dialog));
}

QWidget* DialogControlWidget(WindowHandle dialog, int id) {
    DialogWindow* window = DialogOf(dialog);
    return window ? window->Control(id) : nullptr;
}

int DialogBox(const DialogTemplate& dialog, DialogProc proc) {
    // Widgets need a QApplication; a plain QCoreApplication fails the cast and gives -1 as well.
    if (!proc || !qobject_cast<QApplication*>(QCoreApplication::instance())) return -1;
    auto* window = new DialogWindow(dialog, proc, MainWidget());
    // Sent before the window is shown, so the procedure can fill its controls unseen. If it calls
    // EndDialog here, End only records the result, and the test below keeps the modal loop from
    // starting.
    window->Send(WM_INITDIALOG, 0, 0);
    const ModalScope scope;
    if (!window->Ended()) window->exec();
    // The result must be read before the delete. A loop that stopped without EndDialog gives 0.
    const int result = window->Ended() ? window->Result() : 0;
    delete window;
    return result;
}

void EndDialog(WindowHandle dialog, int result) {
    if (DialogWindow* window = DialogOf(dialog)) window->End(result);
}

bool IsDialogOpen(WindowHandle dialog) {
    DialogWindow* window = DialogOf(dialog);
    return window && !window->Ended();
}

int SendDialogMessage(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    DialogWindow* window = DialogOf(dialog);
    return window ? window->Send(message, wParam, lParam) : 0;
}

void PostDialogMessage(WindowHandle dialog, unsigned message, WParam wParam, LParam lParam) {
    // The dialog may be deleted or ended before the event loop gets to the message. The QPointer
    // turns null in the first case and Ended() tells the second; either way the message is
    // dropped.
    QPointer<DialogWindow> window(DialogOf(dialog));
    if (!window) return;
    QTimer::singleShot(0, window, [window, message, wParam, lParam] {
        if (window && !window->Ended()) window->Send(message, wParam, lParam);
    });
}

void SetDlgItemText(WindowHandle dialog, int id, const std::string& text) {
    QWidget* widget = DialogControlWidget(dialog, id);
    const QString value = QString::fromLatin1(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        SetComboText(*combo, value);
    else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
        // DialogOf can't be null here, since the label was found through it. The label is fitted
        // first because GrowToHoldControls reads its new geometry.
        DialogOf(dialog)->FitLabel(label);
        DialogOf(dialog)->GrowToHoldControls();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
}

std::string GetDlgItemText(WindowHandle dialog, int id, int size) {
    QWidget* widget = DialogControlWidget(dialog, id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return ToLatin1(edit->text(), size);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return ToLatin1(combo->currentText(), size);
    if (auto* label = qobject_cast<QLabel*>(widget)) return ToLatin1(label->text(), size);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return ToLatin1(button->text(), size);
    return {};
}

void SetDlgItemInt(WindowHandle dialog, int id, long value) {
    SetDlgItemText(dialog, id, std::to_string(value));
}

unsigned GetDlgItemInt(WindowHandle dialog, int id, bool* translated, bool isSigned) {
    // Reads at most 63 characters, blanks included.
    const std::string text = GetDlgItemText(dialog, id, 64);
    if (translated) *translated = false;
    std::size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ')
        ++i;
    while (end > i && text[end - 1] == ' ')
        --end;
    bool negative = false;
    // A minus sign counts only for signed reads; in an unsigned one it fails the digit test below.
    // A lone "-" leaves no digits and gives 0, not translated.
    if (isSigned && i < end && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == end) return 0;
    long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps the sum far from overflow: the largest value that goes
        // round again is 65535, which the next digit makes 655359 at most.
        if (value > 65535) return 0;
    }
    if (negative) value = -value;
    // The loop lets through up to 65535 with either sign, so the signed range needs its own test:
    // "-32768" passes, "32768" doesn't.
    if (isSigned && (value < -32768 || value > 32767)) return 0;
    if (translated) *translated = true;
    // A negative number comes back wrapped, so a signed caller converts it to int again: "-5"
    // returns the unsigned value that converts back to -5.
    return static_cast<unsigned>(value);
}

void CheckDlgButton(WindowHandle dialog, int id, int check) {
    // Qt emits clicked for a user's click but not for setChecked, so the procedure gets no
    // BN_CLICKED from this.
    if (auto* button = qobject_cast<QAbstractButton*>(DialogControlWidget(dialog, id)))
        button->setChecked(check != 0);
}

int IsDlgButtonChecked(WindowHandle dialog, int id) {
    auto* button = qobject_cast<QAbstractButton*>(DialogControlWidget(dialog, id));
    return button && button->isChecked() ? 1 : 0;
}

void AddListBoxString(WindowHandle dialog, int id, const std::string& text) {
    if (QListWidget* list = ListOf(dialog, id)) {
        // Blocked signals keep the list from reporting LBN_SELCHANGE for a change the program
        // makes itself.
        const QSignalBlocker quiet(list);
        list->addItem(QString::fromLatin1(text));
    }
}

int ListBoxCount(WindowHandle dialog, int id) {
    QListWidget* list = ListOf(dialog, id);
    return list ? list->count() : 0;
}

void SetListBoxSelection(WindowHandle dialog, int id, int index) {
    if (QListWidget* list = ListOf(dialog, id)) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
    }
}

int GetListBoxSelection(WindowHandle dialog, int id) {
    QListWidget* list = ListOf(dialog, id);
    return list ? list->currentRow() : -1;
}

std::string DlgDirSelect(WindowHandle dialog, int id, int size) {
    QListWidget* list = ListOf(dialog, id);
    if (!list || list->selectedItems().isEmpty()) return {};
    QString text = list->selectedItems().front()->text();
    // The period is added before the cut to size, so it needs room too: "README" with size 8 gives
    // "README.", with size 7 only "README".
    if (!text.contains(QLatin1Char('.'))) text += QLatin1Char('.');
    return ToLatin1(text, size);
}

void SetControlRedraw(WindowHandle dialog, int id, bool redraw) {
    if (QWidget* widget = DialogControlWidget(dialog, id)) {
        widget->setUpdatesEnabled(redraw);
        if (redraw) widget->update();
    }
}

void InvalidateDialog(WindowHandle dialog) {
    if (DialogWindow* window = DialogOf(dialog)) window->update();
}

Colour GetDialogPixel(WindowHandle dialog, int x, int y) {
    DialogWindow* window = DialogOf(dialog);
    if (!window) return 0;
    // Grabbing renders the dialog afresh, so the procedure gets a WM_PAINT during this call.
    const QImage image = window->grab().toImage();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
    const QRgb rgb = image.pixel(x, y);
    return MakeColour(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

WindowHandle ActiveDialog() {
    // Goes from the newest dialog back and skips those that have ended, which stay in the list
    // until DialogBox deletes them.
    for (auto it = OpenDialogs().rbegin(); it != OpenDialogs().rend(); ++it)
        if (!(*it)->Ended()) return (*it)->Handle();
    return NoWindow;
}

} // namespace plat
