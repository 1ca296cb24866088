// Label printing after a verdict, on a CUPS scheduler of its own with a ZPL
// queue and a listener in place of the printer: the time from the verdict
// to the job accepted by CUPS (the window's print call, Qt's PDF handed to
// the scheduler), and the longest stall of the GUI thread's event loop while
// the jobs are then followed to their end.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/data_folder.h"
#include "config/settings.h"
#include "config/temp_dir.h"
#include "label_engine/label_template.h"
#include "labels/label_report_list.h"
#include "support/cups_scheduler.h"
#include "support/raw_port_printer.h"
#include "ui/frame/main_queue_bridge.h"
#include "ui/labels/label_jobs.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::CupsScheduler cups;
    testing_support::RawPortPrinter port;
    QString why;
    if (!port.Start() || !cups.Start(why) || !cups.AddZplQueue("Zebra", port.Port(), why)) {
        std::printf("no CUPS here: %s\n", qPrintable(why));
        return 1;
    }
    ui::InstallMainQueueBridge();
    testing_support::TempDir dir;
    config::DataFolder = dir.Path() + "/";
    config::OpenSettings("Kalvet.ini");
    const std::string path = dir.File("Корпус.fr3");
    testing_support::WriteBytes(path, label_engine::LabelTemplate::BuiltIn().Bytes().toStdString());
    labels::LabelReportList.Set(path, "Zebra");

    int done = 0;
    int completed = 0;
    ui::LabelJobs jobs(dir.File("print.log"), [&](bool ok, const QString&) {
        ++done;
        completed += ok ? 1 : 0;
    });
    const int kLabels = 20;
    std::vector<double> accepted_ms;
    qint64 longest_stall_ns = 0;
    QElapsedTimer beat;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest_stall_ns = std::max(longest_stall_ns, beat.nsecsElapsed());
        beat.restart();
    });
    for (int i = 0; i < kLabels; ++i) {
        QElapsedTimer t;
        t.start();
        jobs.Print(nullptr, QString("%1").arg(i + 1, 8, 10, QChar('0')), "1");
        accepted_ms.push_back(t.nsecsElapsed() / 1e6);
        port.TakeJob(30000);
    }
    // Following: only the event loop runs on the GUI thread now.
    beat.start();
    probe.start();
    QElapsedTimer wait;
    wait.start();
    while (done < kLabels && wait.elapsed() < 120000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    probe.stop();
    std::sort(accepted_ms.begin(), accepted_ms.end());
    std::printf("labels: %d, completed: %d\n", kLabels, completed);
    std::printf(
        "verdict to job accepted by CUPS (GUI thread busy meanwhile): median %.1f ms, "
        "max %.1f ms\n",
        accepted_ms[accepted_ms.size() / 2], accepted_ms.back());
    std::printf("longest event-loop stall while the jobs were followed: %.1f ms\n",
                longest_stall_ns / 1e6);
    return 0;
}
