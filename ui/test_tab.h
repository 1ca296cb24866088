#pragma once

#include <memory>

#include "ui/tab_page.h"

namespace Ui {
class TestTab;
}

namespace config {
class TFastIniFile;
}

namespace ui {

// The Test tab: the thirteen-row result grid, the action panel with
// "Прервать тестирование", the verdict line; starts and breaks the automatic
// test and archives its verdict.
class TestTab : public TabPage {
    Q_OBJECT

  public:
    explicit TestTab(QWidget* parent = nullptr);
    ~TestTab() override;

    void ClearTestGrid();
    void ButtonStartTestClick();
    void ButtonBreakTestClick();

    // Column widths and the information panel's width, from and to the settings.
    void RestoreLayout(config::TFastIniFile& ini, int window_width);
    void SaveLayout(config::TFastIniFile& ini);

    void UpdateControls() override;
    bool PollsTuStatus() const override { return true; }

    void OnTuStatus(engine::TBusTuThread& t) override;
    void OnActionText(engine::TBusTuThread& t) override;
    void OnStepRunning(engine::TBusTuThread& t) override;
    void OnStepPassed(engine::TBusTuThread& t) override;
    void OnStepFailed(engine::TBusTuThread& t) override;
    void OnTestPassed(engine::TBusTuThread& t) override;

  private:
    void SelectRow(int row);

    std::unique_ptr<Ui::TestTab> ui_;
};

}  // namespace ui
