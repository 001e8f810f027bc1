// The help engine: a browser window over the program's HTML help pages,
// found in the installed data directory or, in a build tree, the sources.
#include "platform/help.h"

#include "platform/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

struct HelpPage {
    unsigned context;
    const char* file;
};
constexpr HelpPage ContextPages[] = {
    {6, "keyboard.html"},
    {110, "host.html"},
    {151, "options.html"},
    {152, "colours.html"},
};
constexpr const char* IndexPage = "index.html";

// A window of its own beside the main window and the dialogs: they stay
// usable while it is open. Back and Forward walk the pages seen; Esc and
// Ctrl+W close it. Closing only hides it, so that help asked for again at
// once finds it whole, with its history.
class HelpWindow : public QWidget {
  public:
    HelpWindow() {
        setObjectName(QStringLiteral("helpViewer"));
        setWindowTitle(QStringLiteral("MRX3270 Help"));
        auto* back = new QPushButton(QStringLiteral("Back"), this);
        auto* forward = new QPushButton(QStringLiteral("Forward"), this);
        back->setObjectName(QStringLiteral("helpBack"));
        forward->setObjectName(QStringLiteral("helpForward"));
        back->setShortcut(QKeySequence::Back);
        forward->setShortcut(QKeySequence::Forward);
        back->setEnabled(false);
        forward->setEnabled(false);
        browser_ = new QTextBrowser(this);
        browser_->setOpenExternalLinks(true);
        connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
        connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        for (const QKeySequence& key :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
            connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(browser_);
        browser_->setFocus(); // the page scrolls with the keys at once
        resize(640, 520);
    }
    QTextBrowser* Browser() const { return browser_; }

  private:
    QTextBrowser* browser_ = nullptr;
};

QPointer<HelpWindow> viewer;
// The name of a page the program made, while it is shown.
std::string madePage;

// Beside the installed program first (any install prefix), then the
// configured install place, then the source tree of a build.
QString HelpDirectory() {
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/mrx3270/help"),
        QString::fromLocal8Bit(MRX_HELP_DIR), QString::fromLocal8Bit(MRX_SOURCE_HELP_DIR)};
    for (const QString& path : candidates)
        if (QFileInfo::exists(path + QStringLiteral("/") + QLatin1String(IndexPage))) return path;
    return {};
}

const char* PageFor(unsigned command, unsigned context) {
    if (command == HELP_CONTEXT)
        for (const HelpPage& page : ContextPages)
            if (page.context == context) return page.file;
    return IndexPage;
}

void CloseViewer() {
    if (viewer) {
        viewer->close();
        delete viewer;
    }
}

} // namespace

bool WinHelp(plat::WindowHandle owner, const std::string&, unsigned command, unsigned context) {
    if (command == HELP_QUIT) {
        CloseViewer();
        return true;
    }
    if (command != HELP_CONTEXT && command != HELP_INDEX) return false;
    const QString dir = HelpDirectory();
    const QString path = dir + QStringLiteral("/") + QLatin1String(PageFor(command, context));
    if (dir.isEmpty() || !QFileInfo::exists(path)) {
        plat::MessageBox(owner, "The help pages could not be found.", "", plat::MB_ICONEXCLAMATION);
        return false;
    }
    if (!viewer) viewer = new HelpWindow;
    viewer->Browser()->setSource(QUrl::fromLocalFile(path));
    madePage.clear();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

bool ShowHelpText(plat::WindowHandle, const std::string& html, const std::string& name) {
    if (!viewer) viewer = new HelpWindow;
    const QString dir = HelpDirectory();
    // Its links lead to the help pages.
    viewer->Browser()->setSearchPaths(dir.isEmpty() ? QStringList() : QStringList{dir});
    viewer->Browser()->setHtml(QString::fromLatin1(html));
    madePage = name;
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

bool HelpViewerOpen() {
    return viewer && viewer->isVisible();
}

std::string HelpViewerPage() {
    if (!viewer) return {};
    if (viewer->Browser()->source().isEmpty()) return madePage;
    return QFileInfo(viewer->Browser()->source().toLocalFile()).fileName().toStdString();
}
