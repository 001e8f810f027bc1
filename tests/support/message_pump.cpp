/*
 * Keeps the program's messages flowing while a test waits, for a condition or for a fixed time.
 */
#include "support/message_pump.h"

#include "platform/window.h"

#include <QElapsedTimer>
#include <QTest>

bool PumpMessagesUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Runs before the first test of the condition, so pending messages are delivered even if
        // it already holds.
        plat::ProcessPendingMessages();
        if (condition()) return true;
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(2);
    }
}

void PumpMessagesFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        plat::ProcessPendingMessages();
        QTest::qWait(2);
    }
    plat::ProcessPendingMessages();
}
