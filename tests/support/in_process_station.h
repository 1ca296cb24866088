#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <string>

#include "config/temp_dir.h"
#include "engine/bus_tu_thread.h"
#include "sim/bench_model.h"
#include "sim/sim_com.h"
#include "support/fake_ser_num_server.h"
#include "support/idle_virtual_clock.h"
#include "ui/frame/form_tu_qor.h"

namespace testing_support {

// The main window on the in-process bench: a virtual clock for the test
// worker, scripted serial numbers, the device's uplinks handed straight to
// the worker, a data folder of its own with the given Kalvet.ini lines.
class InProcessStation {
  public:
    explicit InProcessStation(const std::string& setup_lines = "") : model_({}, true) {
        // The given lines come first: the first of two equal keys counts.
        WriteBytes(dir_.File("Kalvet.ini"), "[SETUP]\r\n" + setup_lines + "Server=\r\n");
        qputenv("KALVET_DATA_DIR", QByteArray::fromStdString(dir_.Path()));
        model_.SetOperator(true);
        model_.SetTransmitHandler([this](uint32_t sn, int rssi, double snr) {
            if (engine::TBusTuThread* worker = worker_.load()) {
                worker->OfferUplink(static_cast<int32_t>(sn), rssi, snr);
            }
        });
        ui::WorkerParts parts;
        parts.port = [this] { return std::make_unique<sim::SimCom>(model_, clock_); };
        parts.clock = &clock_;
        parts.serial_numbers = [this](const std::string&) { return server_.Factory(); };
        parts.server_reachable = [](const std::string&) { return true; };
        parts.started = [this](engine::TBusTuThread& worker) {
            worker_.store(&worker);
            ++starts_;
        };
        window_ = std::make_unique<ui::TFormTuQor>(nullptr, std::move(parts));
    }
    ~InProcessStation() {
        window_.reset();
        qunsetenv("KALVET_DATA_DIR");
    }

    ui::TFormTuQor& Window() { return *window_; }
    sim::BenchModel& Model() { return model_; }
    FakeServer& Server() { return server_; }
    const TempDir& Dir() const { return dir_; }
    // The run waits (in real time) in the given step until it is broken off.
    void HoldInStep(int step) {
        clock_.HoldWhile([this, step] {
            engine::TBusTuThread* w = worker_.load();
            return w != nullptr && w->state.load() == engine::kStateTesting &&
                   w->step_index == step && !w->abort.load() && !w->Terminated();
        });
    }
    // The worker's sleeps wait in real time while held() says so.
    void HoldWhile(std::function<bool()> held) { clock_.HoldWhile(std::move(held)); }
    engine::TBusTuThread* Worker() { return worker_.load(); }
    // Workers the window has started.
    int Starts() const { return starts_.load(); }

  private:
    TempDir dir_;
    IdleVirtualClock clock_{100000};
    sim::BenchModel model_;
    FakeServer server_;
    std::atomic<engine::TBusTuThread*> worker_{nullptr};
    std::atomic<int> starts_{0};
    std::unique_ptr<ui::TFormTuQor> window_;
};

}  // namespace testing_support
