/*
 * Connects base::MainQueue() to the Qt event loop: the caller becomes its main thread, and each
 * wake queues a Drain.
 */
#include "ui/frame/main_queue_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "base/main_thread_queue.h"

namespace ui {

void InstallMainQueueBridge() {
    base::MainThreadQueue& queue = base::MainQueue();
    queue.SetMainThread();
    queue.SetWaker([] {
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object, a wake posts nothing.
        if (app != nullptr) {
            QMetaObject::invokeMethod(
                app, [] { base::MainQueue().Drain(); }, Qt::QueuedConnection);
        }
    });
}

}  // namespace ui
