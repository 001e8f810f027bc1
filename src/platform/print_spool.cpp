#include "platform/print_spool.h"

#include "platform/profile.h"
#include "platform/temp_files.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cctype>
#include <map>
#include <set>

namespace plat {

namespace {

// A stuck print system must not keep a job (and its file) forever.
constexpr int SpoolTimeoutMs = 60000;
constexpr int ProfileValueSize = 256;

// Port handles that collect a job in a temporary file for the print system.
struct PortJob {
    std::string file;
    std::string destination;
};
std::map<int, PortJob>& PortJobs() {
    static std::map<int, PortJob> jobs;
    return jobs;
}

std::set<QProcess*>& Running() {
    static std::set<QProcess*> running;
    return running;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void Report(SpoolReport report, const std::string& text) {
    if (report) report(text);
}

std::string FirstLine(const QByteArray& bytes) {
    std::string text = bytes.toStdString();
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return Trimmed(text);
}

void Finished(QProcess* process, const std::string& file, SpoolReport report, int exitCode,
              QProcess::ExitStatus status) {
    if (!Running().erase(process)) return;
    if (status == QProcess::NormalExit && exitCode == 0) {
        DeleteFile(file);
    } else {
        std::string text = "Print file " + file + " kept: lp ";
        text += status == QProcess::NormalExit ? "ended with status " + std::to_string(exitCode)
                                               : std::string("did not finish");
        const std::string detail = FirstLine(process->readAllStandardError());
        if (!detail.empty()) text += " (" + detail + ")";
        Report(report, text);
    }
    process->deleteLater();
}

} // namespace

bool IsPrinterPortName(const std::string& name) {
    static const char port[] = "lpt1";
    if (name.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != port[i]) return false;
    return true;
}

int OpenPrintOutput(const std::string& name) {
    if (!IsPrinterPortName(name)) return OpenFileForWrite(name);
    const std::string target = Trimmed(GetProfileString("ports", "lpt1", "", ProfileValueSize));
    if (!target.empty() && target.front() == '/') return OpenFileForAppend(target);
    const std::string file = GetTempFileName("MRX");
    if (file.empty()) return HFILE_ERROR;
    const int handle = OpenFileForWrite(file);
    if (handle == HFILE_ERROR) {
        DeleteFile(file);
        return HFILE_ERROR;
    }
    PortJobs()[handle] = PortJob{file, target};
    return handle;
}

int WritePrintOutput(int handle, const std::uint8_t* bytes, std::size_t count) {
    return WriteFile(handle, bytes, count);
}

void ClosePrintOutput(int handle, const std::string& jobName, SpoolReport report) {
    CloseFile(handle);
    auto it = PortJobs().find(handle);
    if (it == PortJobs().end()) return;
    const PortJob job = it->second;
    PortJobs().erase(it);
    SpoolFile(job.destination, "lpt1", jobName, job.file, report);
}

void DiscardPrintOutput(int handle) {
    CloseFile(handle);
    auto it = PortJobs().find(handle);
    if (it == PortJobs().end()) return;
    DeleteFile(it->second.file);
    PortJobs().erase(it);
}

// The port of the printer description plays no part here: the print
// system knows where each destination is attached.
void SpoolFile(const std::string& device, const std::string&, const std::string& jobName,
               const std::string& file, SpoolReport report) {
    const long long size = FileSize(file);
    if (size < 0) {
        Report(report, "Print file " + file + " is missing; nothing printed");
        return;
    }
    if (size == 0) {
        DeleteFile(file);
        return;
    }
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty()) {
        Report(report, "Print file " + file + " kept: no print system (lp) is installed");
        return;
    }
    QStringList arguments{QStringLiteral("-t"), QString::fromStdString(jobName),
                          QStringLiteral("-o"), QStringLiteral("raw")};
    const std::string destination = Trimmed(device);
    if (!destination.empty())
        arguments << QStringLiteral("-d") << QString::fromStdString(destination);
    arguments << QString::fromStdString(file);

    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    Running().insert(process);
    QObject::connect(process, &QProcess::finished, process,
                     [process, file, report](int exitCode, QProcess::ExitStatus status) {
                         Finished(process, file, report, exitCode, status);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, file, report](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart || !Running().erase(process)) return;
                         Report(report, "Print file " + file + " kept: lp could not be started");
                         process->deleteLater();
                     });
    auto* watchdog = new QTimer(process);
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &QTimer::timeout, process, [process] { process->kill(); });
    watchdog->start(SpoolTimeoutMs);
    process->start(lp, arguments);
}

int RunningSpoolJobs() {
    return static_cast<int>(Running().size());
}

void WaitForSpoolJobs(int timeoutMs) {
    const std::set<QProcess*> running = Running();
    for (QProcess* process : running)
        if (Running().count(process)) process->waitForFinished(timeoutMs);
}

} // namespace plat
