#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QPrinter>
#include <atomic>
#include <ctime>
#include <fstream>
#include <iterator>

#include "base/cp1251.h"
#include "base/main_thread_queue.h"
#include "config/print_log.h"
#include "label_engine/label_printer.h"
#include "label_engine/label_renderer.h"
#include "label_engine/print_job_tracker.h"
#include "label_engine/print_job_watch.h"
#include "label_test_support.h"
#include "support/cups_scheduler.h"
#include "support/mosquitto_process.h"
#include "support/raw_port_printer.h"
#include "temp_dir.h"

namespace {

using label_engine::LabelTemplate;
using label_engine::PrintJobOutcome;
using label_engine::PrintJobRequest;
using testing_support::CupsScheduler;
using testing_support::RawPortPrinter;

// One scheduler for the program (libcups keeps the server it first used);
// ZPL queues as on the line: one that prints to a listener, one stopped,
// one whose device refuses the connection (a free port: nothing listens), one that holds every job.
class LabelJobWatchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        cups_ = std::make_unique<CupsScheduler>();
        port_ = std::make_unique<RawPortPrinter>();
        if (!QFile::exists("/usr/share/cups/drv/sample.drv")) {
            why_ = "CUPS's sample drivers (cups-common) are not installed";
            ready_ = false;
        } else if (!port_->Start()) {
            why_ = "no loopback port to listen on";
            ready_ = false;
        } else if (!cups_->Start(why_) || !cups_->AddZplQueue("Label", port_->Port(), why_) ||
                   !cups_->AddZplQueue("Stopped", port_->Port(), why_) ||
                   !cups_->AddZplQueue("Refused", testing_support::FreePort(), why_) ||
                   !cups_->AddZplQueue("Held", port_->Port(), why_)) {
            ready_ = false;
        } else {
            QString out;
            ready_ = cups_->Run("cupsdisable", {"Stopped"}, out) &&
                     cups_->SetQueueOption("Held", "job-hold-until-default=indefinite");
            why_ = out;
        }
    }
    static void TearDownTestSuite() {
        QString out;
        if (cups_ != nullptr) {
            cups_->Run("cancel", {"-a"}, out);
        }
        cups_.reset();
        port_.reset();
    }
    void SetUp() override {
        if (!ready_) {
            GTEST_SKIP() << "no ZPL queues here: " << why_.toStdString();
        }
    }

    // Prints the built-in label on the queue as the station does; the
    // request to follow its job.
    static PrintJobRequest Print(const QString& queue, const QString& serial) {
        LabelTemplate label = LabelTemplate::BuiltIn();
        label.SetBarcodeTexts(serial, "1");
        const label_engine::LabelRenderer renderer(
            label, testing_support::Values({serial.toStdString(), "1", "1.9", {2026, 3, 5}}));
        const QString title = label_engine::LabelDocumentName("Корпус", serial);
        PrintJobRequest request{queue.toStdString(), title.toStdString(), serial.toStdString(),
                                "Корпус", std::time(nullptr)};
        QPrinter printer(QPrinter::HighResolution);
        EXPECT_TRUE(label_engine::SetUpLabelPrinter(printer, label, queue, title));
        QString error;
        EXPECT_TRUE(label_engine::PrintLabel(printer, renderer, error)) << error.toStdString();
        return request;
    }

    static inline std::unique_ptr<CupsScheduler> cups_;
    static inline std::unique_ptr<RawPortPrinter> port_;
    static inline bool ready_ = true;
    static inline QString why_;
};

// Each way a label does not come out, and one that does: the outcome the
// station shows and logs. The jobs are followed as the window follows them:
// on the tracker's threads, the outcome handed to this (main) thread.
TEST_F(LabelJobWatchTest, EachJobEndsWithWhatHappenedToIt) {
    struct Case {
        const char* queue;
        const char* serial;
        int timeout_ms;
        bool completed;
        const char* state;
        const char* reason;
    };
    const Case cases[] = {
        {"Label", "00000001", 60000, true, "completed", ""},
        {"Stopped", "00000002", 60000, false, "printer-error", "принтер приостановлен"},
        {"Refused", "00000003", 10000, false, "timeout", "нет связи с принтером"},
        {"Held", "00000004", 60000, false, "held", "задание задержано"},
    };
    base::MainThreadQueue queue;
    testing_support::TempDir dir;
    config::PRINT_LOG log(dir.File("print.log"));
    int ended = 0;
    {
        label_engine::PrintJobTracker tracker(queue);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.queue);
            tracker.Follow(Print(c.queue, c.serial), c.timeout_ms,
                           [&](const PrintJobRequest& r, const PrintJobOutcome& o) {
                               EXPECT_TRUE(queue.IsMainThread());
                               SCOPED_TRACE(r.queue);
                               EXPECT_EQ(o.completed, c.completed);
                               EXPECT_EQ(o.state, c.state);
                               EXPECT_EQ(o.reason, c.reason);
                               EXPECT_GT(o.job_id, 0);
                               config::PRINT_LOG_ENTRY e;
                               e.serial = r.serial;
                               e.template_name = r.template_name;
                               e.printer = r.queue;
                               e.job_id = o.job_id;
                               e.state = o.state;
                               e.reason = o.reason;
                               log.Write(e);
                               ++ended;
                           });
            // One at a time: the outcome names its case.
            ASSERT_TRUE(queue.DrainUntil([&] { return ended == &c - cases + 1; }, 90000))
                << cups_->Log().toStdString();
        }
        EXPECT_EQ(tracker.Running(), 0);
    }
    // The printed label reached the printer; the others did not.
    EXPECT_FALSE(port_->TakeJob(1000).isEmpty());
    EXPECT_TRUE(port_->TakeJob(500).isEmpty());
    std::ifstream in(dir.File("print.log"), std::ios::binary);
    const std::string text = base::Cp1251ToUtf8(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    for (const Case& c : cases) {
        EXPECT_NE(text.find(std::string(c.serial) + ";Корпус;" + c.queue + ";"), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string(";") + c.state), std::string::npos) << text;
    }
}

// A job whose outcome is not yet known when the owner goes is dropped: the
// destructor ends the wait and joins, nothing arrives later.
TEST_F(LabelJobWatchTest, AnOwnerThatGoesEndsTheWaitAndGetsNothing) {
    base::MainThreadQueue queue;
    bool called = false;
    {
        label_engine::PrintJobTracker tracker(queue);
        tracker.Follow(Print("Refused", "00000005"), 600000,
                       [&](const PrintJobRequest&, const PrintJobOutcome&) { called = true; });
    }
    queue.Drain();
    EXPECT_FALSE(called);
}

}  // namespace
