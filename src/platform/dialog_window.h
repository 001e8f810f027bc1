// The Qt side of a template dialog. Inside the platform layer (and tests).
#pragma once

#include "platform/dialog.h"

#include <QDialog>

#include <map>

class QLabel;
class QPainter;

namespace plat {

class DialogWindow : public QDialog {
  public:
    DialogWindow(const DialogTemplate& dialog, DialogProc proc, QWidget* parent);
    ~DialogWindow() override;

    WindowHandle Handle() const { return handle_; }
    QWidget* Control(int id) const;
    int Send(unsigned message, WParam wParam, LParam lParam);
    void End(int result);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }
    // Open only while WM_PAINT is handled.
    QPainter* Painter() const { return painter_; }

    // After a static's text changed: more lines if it needs them.
    void FitLabel(QLabel* label);
    void GrowToHoldControls();

    void reject() override; // Escape: Cancel, as a command for the procedure

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void AddControl(const DialogControl& control, int baseX, int baseY);
    void Command(int id, unsigned notification);

    DialogProc proc_;
    WindowHandle handle_ = NoWindow;
    std::map<int, QWidget*> controls_;
    QPainter* painter_ = nullptr;
    bool ended_ = false;
    bool hookRun_ = false;
    int result_ = 0;
    int margin_ = 0; // below the lowest control
};

DialogWindow* DialogOf(WindowHandle dialog);
// The widget of a control, for tests that click it.
QWidget* DialogControlWidget(WindowHandle dialog, int id);
// The dialog base units of a font, measured as the dialog font's are.
Point DialogBaseUnitsOf(const QFont& font);

} // namespace plat
