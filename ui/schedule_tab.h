#pragma once

#include <memory>

#include "ui/tab_page.h"

namespace Ui {
class ScheduleTab;
}

namespace ui {

// The Schedule tab: the device's whole-year switching schedule.
class ScheduleTab : public TabPage {
    Q_OBJECT

  public:
    explicit ScheduleTab(QWidget* parent = nullptr);
    ~ScheduleTab() override;

    // The status line of schedule operations is emptied at start-up.
    void ClearStatus();

  private:
    std::unique_ptr<Ui::ScheduleTab> ui_;
};

}  // namespace ui
