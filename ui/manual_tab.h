#pragma once

#include <memory>

#include "ui/tab_page.h"

namespace Ui {
class ManualTab;
}

namespace ui {

// The Manual mode tab: the technician drives the test unit and the device by
// hand. The window polls the test unit's status while it is shown.
class ManualTab : public TabPage {
    Q_OBJECT

  public:
    explicit ManualTab(QWidget* parent = nullptr);
    ~ManualTab() override;

    bool PollsTuStatus() const override { return true; }

  private:
    std::unique_ptr<Ui::ManualTab> ui_;
};

}  // namespace ui
