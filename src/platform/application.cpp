/*
 * Sets up the one QApplication with its style and names, and turns the argument vector into
 * strings. Qt takes the options it recognises out of argc and argv, so the argument functions
 * still see those options only when they run before StartApplication.
 */
#include "platform/application.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace plat {

namespace {

// Alt alone must not move the focus to the menu bar: Alt+letter stays a
// mnemonic, but the terminal keeps its keys.
class NoAltMenuStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void StartApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    // QApplication keeps the reference to argc, so the caller's argc and argv must outlive it.
    auto* app = new QApplication(argc, argv);
    app->setStyle(new NoAltMenuStyle(QStyleFactory::create("Fusion")));
    // Closing the last window does not end the event loop; something has to quit it explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("MRX3270");
    QApplication::setDesktopFileName("mrx3270");
}

std::string CommandLineText(int argc, char** argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

} // namespace plat
