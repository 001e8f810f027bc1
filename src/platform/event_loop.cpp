/*
 * Puts Qt's timers, socket notifiers and queued calls behind plain functions. Watches and repeats
 * sit in two static maps that own their Qt objects until a stop call hands the object to
 * deleteLater. The maps have no lock, and an application object must exist before work is posted
 * or run later.
 */
#include "platform/event_loop.h"

#include "platform/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

namespace plat {

namespace {

std::map<int, std::unique_ptr<QSocketNotifier>>& Watches() {
    static std::map<int, std::unique_ptr<QSocketNotifier>> watches;
    return watches;
}

std::map<int, std::unique_ptr<QTimer>>& Repeats() {
    static std::map<int, std::unique_ptr<QTimer>> timers;
    return timers;
}

// How often a wait looks at its condition when nothing else wakes it.
constexpr int WaitSliceMs = 5;

} // namespace

void StartCoreApplication(int& argc, char** argv) {
    if (QCoreApplication::instance()) return;
    // Qt goes on using argc and argv, so both must outlive this object.
    new QCoreApplication(argc, argv);
    QCoreApplication::setApplicationName("MRX3270");
}

void PostToMainLoop(std::function<void()> work) {
    // Queued even when called on the main thread, so the work never runs inside this call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work),
                              Qt::QueuedConnection);
}

void WatchDescriptor(int fd, std::function<void()> readable) {
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated,
                     [handler = std::move(readable)] { handler(); });
    Watches()[fd] = std::move(notifier);
}

void StopWatchingDescriptor(int fd) {
    auto it = Watches().find(fd);
    if (it == Watches().end()) return;
    it->second->setEnabled(false);
    // The notifier may be the one whose signal is running now.
    it->second.release()->deleteLater();
    // The entry holds null by now, so erasing it does not delete the notifier under its own
    // handler.
    Watches().erase(it);
}

void RunLater(int milliseconds, std::function<void()> work) {
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(work));
}

int RepeatEvery(int milliseconds, std::function<void()> tick) {
    static int lastId = 0;
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [handler = std::move(tick)] { handler(); });
    timer->start(milliseconds);
    Repeats()[++lastId] = std::move(timer);
    return lastId;
}

void StopRepeating(int id) {
    auto it = Repeats().find(id);
    if (it == Repeats().end()) return;
    it->second->stop();
    it->second.release()->deleteLater();
    Repeats().erase(it);
}

bool DispatchUntil(const std::function<bool()>& ready, int timeLimitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer slice;
    // Wakes processEvents on a quiet loop: with a limit of 12 ms and nothing else happening, the
    // wait ends at about 15 ms.
    slice.start(WaitSliceMs);
    for (;;) {
        // Asked first, so a condition that already holds wins over quitting or an expired limit.
        if (ready()) return true;
        if (QuitRequested()) return false;
        if (timeLimitMs > 0 && elapsed.elapsed() >= timeLimitMs) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace plat
