#include "platform/print_spool.h"

#include "platform/profile.h"
#include "platform/temp_files.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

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

// What stat says of a file that a change to it would alter.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
};

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    if (a.exists != b.exists) return false;
    if (!a.exists) return true;
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           SameTime(a.modified, b.modified) && SameTime(a.changed, b.changed);
}

FileStamp StampOf(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// File times come from a clock that may lag the real time by a tick, and
// some file systems keep whole seconds or two: a change this close to a
// reading may leave the times as they were.
constexpr time_t TimeGrainSeconds = 2;

// Whether a reading at 'readAt' of a file changed at 'changed' could miss a
// change that comes later and leaves the same times.
bool TooRecent(const timespec& changed, const timespec& readAt) {
    return changed.tv_sec + TimeGrainSeconds >= readAt.tv_sec;
}

struct KeptProfileValue {
    std::string file, section, key;
    int size = 0;
    FileStamp stamp;
    bool sure = false; // the stamp shows every later change
    std::string value;
};

std::vector<KeptProfileValue>& KeptProfileValues() {
    static std::vector<KeptProfileValue> values;
    return values;
}

// What stat said of a profile, and when: a reading goes by the time the
// stamp was taken, the earliest a later change could go unseen.
struct TakenStamp {
    FileStamp stamp;
    timespec takenAt{};
};

TakenStamp TakeStamp(const std::string& file) {
    TakenStamp taken{StampOf(file), {}};
    ::clock_gettime(CLOCK_REALTIME, &taken.takenAt);
    return taken;
}

// The profiles the running job has looked at.
struct JobStamps {
    bool running = false;
    std::vector<std::pair<std::string, TakenStamp>> stamps;
};
JobStamps& CurrentJobStamps() {
    static JobStamps job;
    return job;
}

TakenStamp JobStampOf(const std::string& file) {
    JobStamps& job = CurrentJobStamps();
    if (!job.running) return TakeStamp(file);
    for (const auto& [seen, taken] : job.stamps)
        if (seen == file) return taken;
    job.stamps.emplace_back(file, TakeStamp(file));
    return job.stamps.back().second;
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

std::string PrintProfileString(std::string_view section, std::string_view key, int size,
                               const std::string& file) {
    const TakenStamp taken = JobStampOf(file);
    const FileStamp& stamp = taken.stamp;
    auto& values = KeptProfileValues();
    auto kept = std::find_if(values.begin(), values.end(), [&](const KeptProfileValue& v) {
        return v.size == size && v.file == file && v.section == section && v.key == key;
    });
    if (kept != values.end() && kept->sure && SameStamp(kept->stamp, stamp)) return kept->value;
    if (kept == values.end())
        kept = values.insert(values.end(),
                             {file, std::string(section), std::string(key), size, {}, false, {}});
    kept->value = GetPrivateProfileString(section, key, "", size, file);
    // The stamp taken before the reading: a change in between shows next time.
    kept->stamp = stamp;
    kept->sure = !stamp.exists || !TooRecent(stamp.changed, taken.takenAt);
    return kept->value;
}

void StartPrintSettings() {
    JobStamps& job = CurrentJobStamps();
    job.running = true;
    job.stamps.clear();
}

void EndPrintSettings() {
    JobStamps& job = CurrentJobStamps();
    job.running = false;
    job.stamps.clear();
}

int OpenPrintOutput(const std::string& name) {
    if (!IsPrinterPortName(name)) return OpenFileForWrite(name);
    const std::string target =
        Trimmed(PrintProfileString("ports", "lpt1", ProfileValueSize, SystemProfilePath()));
    if (!target.empty() && target.front() == '/') return OpenFileForAppend(target);
    std::string file;
    const int handle = CreateTempFile("MRX", file);
    if (handle == HFILE_ERROR) return HFILE_ERROR;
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
