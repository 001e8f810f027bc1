// The help engine: a browser window over the program's HTML help pages,
// found in the installed data directory or, in a build tree, the sources.
#include "platform/help.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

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

QPointer<QTextBrowser> viewer;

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

void SetViewerModality(Qt::WindowModality modality) {
    if (!viewer || viewer->windowModality() == modality) return;
    const bool shown = viewer->isVisible();
    viewer->hide(); // modality changes only while hidden
    viewer->setWindowModality(modality);
    if (shown) viewer->show();
}

void CloseViewer() {
    if (viewer) {
        viewer->close();
        delete viewer;
    }
}

// The viewer, made once and raised above a modal dialog that opened it.
QTextBrowser* OpenViewer() {
    if (!viewer) {
        viewer = new QTextBrowser;
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->setWindowTitle(QStringLiteral("MRX3270 Help"));
        viewer->setOpenExternalLinks(true);
        viewer->resize(640, 520);
    }
    // Opened from a modal dialog, the viewer must take input above it, and
    // give it up again when that dialog ends.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == viewer) modal = nullptr;
    SetViewerModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        QObject::connect(dialog, &QDialog::finished, viewer,
                         [] { SetViewerModality(Qt::NonModal); });
    return viewer;
}

void ShowViewer() {
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

// The name of a page the program made, while it is shown.
std::string madePage;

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
    OpenViewer()->setSource(QUrl::fromLocalFile(path));
    madePage.clear();
    ShowViewer();
    return true;
}

bool ShowHelpText(plat::WindowHandle, const std::string& html, const std::string& name) {
    QTextBrowser* browser = OpenViewer();
    const QString dir = HelpDirectory();
    browser->setSearchPaths(dir.isEmpty() ? QStringList() : QStringList{dir});
    browser->setHtml(QString::fromLatin1(html));
    madePage = name;
    ShowViewer();
    return true;
}

bool HelpViewerOpen() {
    return viewer && viewer->isVisible();
}

std::string HelpViewerPage() {
    if (!viewer) return {};
    if (viewer->source().isEmpty()) return madePage;
    return QFileInfo(viewer->source().toLocalFile()).fileName().toStdString();
}
