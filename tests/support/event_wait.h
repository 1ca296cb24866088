#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace testing_support {

// Serves the event loop until pred holds (true) or ms have passed (false).
// Unlike QTest::qWait it does not sleep between batches, so each of the
// worker's synchronised notifications is served as soon as it is posted.
inline bool WaitUntil(const std::function<bool()>& pred, int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;  // bounds each wait for events
    wake.start(5);
    while (!pred()) {
        if (elapsed.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace testing_support
