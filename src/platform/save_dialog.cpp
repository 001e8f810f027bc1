/*
 * Asks for a file name to save under, writes whole files and tests whether a path lies inside a
 * directory. A responder, once set, answers in place of the dialog. Paths pass between std::string
 * and QString in QFile's file name encoding.
 */
#include "platform/save_dialog.h"
#include "platform/qt_main_window.h"

#include "platform/qt_window_registry.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace plat {

namespace {

SaveDialogResponder responder;

QString FromLocal(const std::string& text) {
    return QFile::decodeName(text.c_str());
}

// The canonical form of a path's existing part, with the rest appended.
QString ResolvedPath(const QString& path) {
    QString rest;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // With only /tmp existing, /tmp/new/a.txt leaves "a.txt" and then "new/a.txt" in rest, and
    // /tmp is made canonical.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        rest = rest.isEmpty() ? info.fileName() : info.fileName() + '/' + rest;
        const QString parent = info.absolutePath();
        // The root is its own parent; without this the loop would not end.
        if (parent == existing) break;
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) canonical = existing;
    return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + '/' + rest);
}

} // namespace

std::optional<std::string> GetSaveFileName(WindowHandle, const SaveDialogRequest& request) {
    if (responder) return responder(request);
    QFileDialog dialog(MainWidget(), QStringLiteral("Save As"), FromLocal(request.initialDirectory),
                       QString::fromLatin1(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name with '*' is a pattern, not a file to preselect.
    if (request.initialName.find('*') == std::string::npos)
        dialog.selectFile(FromLocal(request.initialName));
    const ModalScope scope;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    QFile file(FromLocal(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    // Closing writes out what is still buffered, so the error is checked after it.
    return written == static_cast<qint64>(bytes.size()) && file.error() == QFileDevice::NoError;
}

bool PathIsInsideDirectory(const std::string& path, const std::string& directory) {
    if (path.empty() || directory.empty()) return false;
    const QString inner = ResolvedPath(FromLocal(path));
    QString outer = ResolvedPath(FromLocal(directory));
    // Without the slash, /data/logs2/a would count as inside /data/logs. The directory itself does
    // not count as inside.
    if (!outer.endsWith('/')) outer += '/';
    return inner.startsWith(outer);
}

void SetSaveDialogResponder(SaveDialogResponder r) {
    responder = std::move(r);
}

} // namespace plat
