/*
 * Builds a Qt dialog from a template and turns what the user does into messages for the dialog
 * procedure. The constructor converts dialog units to pixels, makes the controls, then registers a
 * handle and joins the list of open dialogs; the destructor undoes both. Control signals go
 * through Command, which stops once the dialog has ended, while Send calls the procedure without
 * that test. Escape and the close box only ask the procedure, and End alone finishes the dialog.
 * During a paint event the painter is lent to the drawing calls through painter_.
 */
#include "platform/dialog_window.h"

#include "platform/dialog_internal.h"
#include "platform/qt_window_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace plat {

namespace {

// A check box whose mark only the dialog procedure sets: a click is reported
// and leaves the mark alone.
class PlainCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    // Qt calls this on a click, before it emits clicked, and the inherited version would toggle
    // the mark. CheckDlgButton still changes it through setChecked.
    void nextCheckState() override {}
};

// Dialog units to pixels, rounded as the old MulDiv did.
int UnitsToPixelsX(int units, int baseX) {
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height; adding half the divisor rounds to nearest. With a base width of 6, 7 units give (42
    // + 2) / 4 = 11 pixels.
    return (units * baseX + 2) / 4;
}
int UnitsToPixelsY(int units, int baseY) {
    return (units * baseY + 4) / 8;
}

} // namespace

Point DialogBaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width, and the last step halves that,
    // rounding up. An advance of 338 gives 13, then (13 + 1) / 2 = 7.
    const int width = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    return Point{std::max(1, width), std::max(1, metrics.height())};
}

DialogWindow::DialogWindow(const DialogTemplate& dialog, DialogProc proc, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      proc_(proc) {
    setWindowTitle(QString::fromLatin1(dialog.caption));
    setObjectName(QString::fromLatin1(dialog.name));
    // Modal over the main window only: a window of its own, the help
    // viewer, stays usable beside the dialog.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    Point base = GetDialogBaseUnits();
    // The font must be set before the controls are made: they inherit it, and their size hints and
    // wrapped heights are measured with it.
    if (dialog.fontPointSize > 0) {
        QFont font = QApplication::font();
        font.setPointSize(dialog.fontPointSize);
        setFont(font);
        base = DialogBaseUnitsOf(font);
    }
    for (const DialogControl& control : dialog.controls)
        AddControl(control, base.x, base.y);
    const int width = std::max(UnitsToPixelsX(dialog.width, base.x), dialog.minimumPixelWidth);
    const int height = std::max(UnitsToPixelsY(dialog.height, base.y), dialog.minimumPixelHeight);
    // Must be set before GrowToHoldControls, which adds it below the lowest control.
    margin_ = base.y / 4;
    setFixedSize(width, height);
    GrowToHoldControls();
    // Done in the constructor so that the handle is already valid when DialogBox sends
    // WM_INITDIALOG.
    handle_ = RegisterWidget(this);
    OpenDialogs().push_back(this);
}

DialogWindow::~DialogWindow() {
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    UnregisterWidget(handle_);
}

void DialogWindow::AddControl(const DialogControl& control, int baseX, int baseY) {
    const QString text = QString::fromLatin1(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::Static:
    case ControlKind::CentredStatic: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(
            (control.kind == ControlKind::CentredStatic ? Qt::AlignHCenter : Qt::AlignLeft) |
            Qt::AlignTop);
        // Only a label with a width of its own can wrap; FitLabel leaves the others alone.
        label->setWordWrap(control.width > 0);
        widget = label;
        break;
    }
    case ControlKind::Edit:
        widget = new QLineEdit(this);
        break;
    case ControlKind::CheckBox: {
        auto* box = new PlainCheckBox(text, this);
        // The identifier is captured by value because the control description belongs to the
        // template, which the connection must not depend on.
        connect(box, &QCheckBox::clicked, this,
                [this, id = control.id] { Command(id, BN_CLICKED); });
        widget = box;
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, this);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        connect(button, &QPushButton::clicked, this,
                [this, id = control.id] { Command(id, BN_CLICKED); });
        widget = button;
        break;
    }
    case ControlKind::ListBox: {
        auto* list = new QListWidget(this);
        // Only a selection is reported: the list makes its first row current,
        // unselected, when Tab gives it the focus, and that is no choice.
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, id = control.id] { Command(id, LBN_SELCHANGE); });
        widget = list;
        break;
    }
    case ControlKind::ComboBox:
    case ControlKind::DropDownList: {
        auto* combo = new QComboBox(this);
        combo->setEditable(control.kind == ControlKind::ComboBox);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Qt emits activated only when the user picks an entry, unlike currentIndexChanged, which
        // also follows changes made by the program.
        connect(combo, &QComboBox::activated, this,
                [this, id = control.id] { Command(id, CBN_SELCHANGE); });
        widget = combo;
        break;
    }
    }
    const int x = UnitsToPixelsX(control.x, baseX);
    const int y = UnitsToPixelsY(control.y, baseY);
    int width = UnitsToPixelsX(control.width, baseX);
    int height = UnitsToPixelsY(control.height, baseY);
    // A missing width is taken from the widget's size hint, a missing height is one line of the
    // base font.
    if (control.width <= 0) width = widget->sizeHint().width();
    if (control.height <= 0) height = baseY;
    widget->setGeometry(x, y, width, height);
    if (auto* label = qobject_cast<QLabel*>(widget)) FitLabel(label);
    // Controls without an identifier can't be reached later. If two share one, the later control
    // replaces the earlier in the map. The map owns nothing: the widgets are children of the
    // dialog, which deletes them.
    if (control.id != NoControlId) controls_[control.id] = widget;
}

void DialogWindow::FitLabel(QLabel* label) {
    // A text longer than its place takes more lines rather than being cut.
    if (!label->wordWrap()) return;
    // The label only grows; a shorter text later doesn't give the lines back.
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height()) label->resize(label->width(), needed);
}

void DialogWindow::GrowToHoldControls() {
    int height = this->height();
    // QRect::bottom() is the last row inside, hence the 1: a control at y 100 with height 20 and a
    // margin of 4 needs a height of 124. The dialog never shrinks here.
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        height = std::max(height, child->geometry().bottom() + 1 + margin_);
    if (height != this->height()) setFixedSize(width(), height);
}

QWidget* DialogWindow::Control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

int DialogWindow::Send(unsigned message, WParam wParam, LParam lParam) {
    return proc_ ? proc_(handle_, message, wParam, lParam) : 0;
}

void DialogWindow::Command(int id, unsigned notification) {
    if (!ended_) Send(WM_COMMAND, MakeCommand(id, notification), 0);
}

void DialogWindow::End(int result) {
    // The first result stands; later calls change nothing.
    if (ended_) return;
    ended_ = true;
    result_ = result;
    // Before the dialog is shown there is no modal loop to leave, and DialogBox finds ended_ set
    // instead.
    if (isVisible()) done(result);
}

void DialogWindow::reject() {
    // QDialog::reject is not called, since it would close the dialog without asking the procedure.
    Command(IDCANCEL, BN_CLICKED);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    // The dialog ends only through EndDialog; the close box asks the procedure.
    event->ignore();
    // A procedure that returns 0 for WM_CLOSE gets Cancel instead. If it ended the dialog while
    // handling WM_CLOSE, Command sends nothing more.
    if (!Send(WM_CLOSE, 0, 0)) Command(IDCANCEL, BN_CLICKED);
}

void DialogWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !ended_) {
        const QPoint p = event->position().toPoint();
        Send(WM_LBUTTONDOWN, MK_LBUTTON,
             MakeLParam(static_cast<unsigned>(p.x()), static_cast<unsigned>(p.y())));
    }
    QDialog::mousePressEvent(event);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The painter is a local of this function, so the pointer must be cleared before it returns.
    // The base class paints first, which puts the procedure's drawing on top of the background.
    painter_ = &painter;
    Send(WM_PAINT, 0, 0);
    painter_ = nullptr;
}

void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The hook is run once for a dialog, however often it is shown. The zero timer puts it off
    // until the event loop runs, and by then the dialog may be gone or ended, so both are tested
    // again.
    if (hookRun_ || !DialogShownHookSet()) return;
    hookRun_ = true;
    QPointer<DialogWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->ended_) RunDialogShownHook(self->handle_);
    });
}

} // namespace plat
