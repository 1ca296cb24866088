/*
 * Builds the Manual tab's designer form; nothing is wired here.
 */
#include "ui/manual_tab.h"

#include "ui_manual_tab.h"

namespace ui {

ManualTab::ManualTab(QWidget* parent) : TabPage(parent), ui_(std::make_unique<Ui::ManualTab>()) {
    ui_->setupUi(this);
}

ManualTab::~ManualTab() = default;

}  // namespace ui
