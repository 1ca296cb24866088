#pragma once

#include <QWidget>

#include "engine/bus_tu_events.h"
#include "ui/frame/tab_host.h"

namespace ui {

// A page of the main window's page control. It gets the worker's
// notifications it owns from the window (as BusTuEvents) and reaches the
// window only through its TabHost.
class TabPage : public QWidget, public engine::BusTuEvents {
  public:
    using QWidget::QWidget;

    void Attach(TabHost& host) { host_ = &host; }

    // The worker's state may have changed: enable what the state allows.
    virtual void UpdateControls() {}
    // Every 200 ms while this tab is shown.
    virtual void TimerTick() {}
    // The window polls the test unit's status while this tab is shown.
    virtual bool PollsTuStatus() const { return false; }

  protected:
    TabHost& Host() { return *host_; }

  private:
    TabHost* host_ = nullptr;
};

}  // namespace ui
