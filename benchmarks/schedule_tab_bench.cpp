// The Schedule tab doing the work: the window (offscreen) writes and reads
// the whole 366-day schedule through kalvet-bench on a pseudo-terminal with
// the 9600-baud wire delay on, day by day and eight days at a time, and
// prints each transfer beside the wire-time limit and the ideal of this
// design (link_figures.h). Then it measures ShowAllSched: all 366 rows
// filled from the table and the grid repainted.
//
//   QT_QPA_PLATFORM=offscreen schedule_tab_bench
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <string>

#include "benchmarks/counting_com.h"
#include "benchmarks/link_figures.h"
#include "config/temp_dir.h"
#include "support/bench_process.h"
#include "support/event_wait.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/frame/form_tu_qor.h"
#include "ui/schedule/schedule_tab.h"

namespace {

using Seconds = std::chrono::duration<double>;

// Builds 366 CSV lines whose fields vary by day, so each day written differs: day 1 gives
// 1;6:01;1;18:30:01;7;;;;;;; and day 2 gives 2;5:02;2;18:30:02;14;;;;;;;.
std::string Year() {
    std::string csv;
    for (int d = 1; d <= 366; ++d) {
        char line[96];
        std::snprintf(line, sizeof line, "%d;%d:%02d;%d;18:30:%02d;%d;;;;;;;\r\n", d, 5 + d % 2,
                      d % 60, d % 256, d % 60, (d * 7) % 256);
        csv += line;
    }
    return csv;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing_support::BenchProcess bench({});
    if (bench.Path().empty()) {
        std::fprintf(stderr, "no bench\n");
        return 1;
    }
    testing_support::TempDir dir;
    // Points the window's port at the bench's pseudo-terminal; the window finds this folder
    // through KALVET_DATA_DIR, set before it is built.
    testing_support::WriteBytes(dir.File("Kalvet.ini"),
                                "[SETUP]\r\nComDevice=" + bench.Path() + "\r\nServer=\r\n");
    testing_support::WriteBytes(dir.File("year.csv"), Year());
    qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir.Path()));
    benchmarks::CountingCom* port = nullptr;
    ui::WorkerParts parts;
    // The window builds its port through this factory; keeping the raw pointer lets the loop reset
    // and read the counts.
    parts.port = [&port] {
        auto p = std::make_unique<benchmarks::CountingCom>();
        port = p.get();
        return p;
    };
    int status = 0;
    {
        // Scoped so the window is gone before the variable is unset.
        ui::TFormTuQor w(nullptr, parts);
        w.resize(1093, 600);
        w.show();
        auto* tabs = w.findChild<QTabWidget*>("PageControl1");
        auto* tab = w.findChild<ui::ScheduleTab*>("TabSheetSched");
        tabs->setCurrentWidget(tab);
        auto* read = w.findChild<QPushButton*>("ButtonReadAllSched");
        auto* write = w.findChild<QPushButton*>("ButtonWriteAllSched");
        auto* label = w.findChild<QLabel*>("LabelSched");
        auto* group = w.findChild<QAction*>("pmSchedGroupReadWrite");
        // The read button turning enabled is taken as the sign that the test unit answered.
        if (!testing_support::WaitUntil([&] { return read->isEnabled(); }, 30000)) {
            std::fprintf(stderr, "the test unit did not answer\n");
            return 1;
        }
        // Queues the file dialog's answer, so pmOpenCsv loads year.csv into the table without a
        // user.
        ui::AnswerNextFileDialog(QString::fromStdString(dir.File("year.csv")));
        w.findChild<QAction*>("pmOpenCsv")->trigger();

        benchmarks::PrintFiguresHeader("");
        for (const benchmarks::TransferJob& j : benchmarks::kTransferJobs) {
            testing_support::WaitUntil([&] { return read->isEnabled(); }, 30000);
            // Triggers the eight-day action only when its state differs from the job's, since each
            // trigger toggles it.
            if (group->isChecked() != j.groups) {
                group->trigger();
            }
            port->ResetCounts();
            const auto start = std::chrono::steady_clock::now();
            (j.write ? write : read)->click();
            // A transfer ends when the label starts with the success text or the error text, or
            // contains the interrupted text anywhere.
            const char* done = j.write ? "Запись успешно" : "Чтение успешно";
            const bool ok = testing_support::WaitUntil(
                [&] {
                    const QString t = label->text();
                    return t.startsWith(done) || t.startsWith("Ошибка") || t.contains("прерван");
                },
                600000);
            const double seconds = Seconds(std::chrono::steady_clock::now() - start).count();
            const bool passed = ok && label->text().startsWith(done);
            // Any failed transfer leaves the exit status nonzero.
            status |= passed ? 0 : 1;
            benchmarks::PrintFigures("", j.name, seconds, port->Counts(), passed);
        }

        // ShowAllSched: every row filled from the table and painted.
        QTableView* grid = w.findChild<QTableView*>("StringGrid2");
        // Averaged over 50 rounds to smooth out single slow paints.
        constexpr int kRounds = 50;
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kRounds; ++k) {
            tab->ShowAllSched();
            // repaint paints at once, so each round's time includes drawing the grid, not only
            // filling it.
            grid->viewport()->repaint();
        }
        const double each = Seconds(std::chrono::steady_clock::now() - start).count() / kRounds;
        std::printf("ShowAllSched + repaint of the grid: %.2f ms each (%d rounds)\n", each * 1000,
                    kRounds);
        w.close();
    }
    qunsetenv("KALVET_DATA_DIR");
    return status;
}
