/*
 * Builds the Schedule tab's form from the generated UI and lets callers empty its status label.
 */
#include "ui/schedule_tab.h"

#include "ui_schedule_tab.h"

namespace ui {

ScheduleTab::ScheduleTab(QWidget* parent)
    : TabPage(parent), ui_(std::make_unique<Ui::ScheduleTab>()) {
    ui_->setupUi(this);
}

ScheduleTab::~ScheduleTab() = default;

void ScheduleTab::ClearStatus() {
    ui_->LabelSched->clear();
}

}  // namespace ui
