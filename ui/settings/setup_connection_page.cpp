#include "ui/settings/setup_connection_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

#include "link/com.h"
#include "ui/common/qt_text.h"

namespace ui {

namespace k = config::settings;

SetupConnectionPage::SetupConnectionPage(QWidget* parent, config::TFastIniFile& ini,
                                         bool& debug_flag)
    : SetupPage(parent, ini), debug_flag_(debug_flag) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(" Последовательный порт ", this));
    ports_ = new QListWidget(this);
    ports_->setObjectName("ListBoxPorts");
    std::vector<tulink::PortItem> found;
    tulink::ListPorts(found);
    const int com_port = ReadSetting(ini, k::ComPort);
    const std::string device = ReadSetting(ini, k::ComDevice);
    for (const tulink::PortItem& p : found) {
        auto* item = new QListWidgetItem(Q(p.name), ports_);
        item->setData(Qt::UserRole, p.number);
    }
    // The configured device (a pseudo-terminal, say) is offered even when the
    // system does not list it.
    if (!device.empty() && ports_->findItems(Q(device), Qt::MatchExactly).isEmpty()) {
        (new QListWidgetItem(Q(device), ports_))->setData(Qt::UserRole, 0);
    }
    for (int i = 0; i < ports_->count(); ++i) {
        QListWidgetItem* item = ports_->item(i);
        const bool match = device.empty() ? item->data(Qt::UserRole).toInt() == com_port
                                          : S(item->text()) == device;
        if (match) {
            ports_->setCurrentRow(i);
            break;
        }
    }
    connect(ports_, &QListWidget::itemClicked, this, [this] { emit PortClicked(); });
    layout->addWidget(ports_, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel("Таймаут, мс", this));
    timeout_ = new QSpinBox(this);
    timeout_->setObjectName("UpDownTimeOut");
    timeout_->setRange(k::TimeOut.min, k::TimeOut.max);  // the field shows the clamped value
    timeout_->setValue(ReadSetting(ini, k::TimeOut));
    WatchFocus(timeout_);
    row->addWidget(timeout_);
    row->addStretch(1);
    layout->addLayout(row);
    debug_ = new QCheckBox(" Отладочная информация (bus.log)", this);
    debug_->setObjectName("CheckBoxDebug");
    debug_->setChecked(ini.ReadBool(k::Debug.section, k::Debug.key, debug_flag_));
    WatchFocus(debug_);
    layout->addWidget(debug_);
}

bool SetupConnectionPage::Apply() {
    config::TFastIniFile& ini = Ini();
    bool changed = false;
    QListWidgetItem* item = ports_->currentItem();
    const int number = item != nullptr ? item->data(Qt::UserRole).toInt() : 1;
    const std::string device =
        item != nullptr && item->data(Qt::UserRole).toInt() == 0 ? S(item->text()) : "";
    if (number != 0 && number != ReadSetting(ini, k::ComPort)) {
        WriteSetting(ini, k::ComPort, number);
        changed = true;
    }
    if (device != ReadSetting(ini, k::ComDevice)) {
        WriteSetting(ini, k::ComDevice, device);
        changed = true;
    }
    if (static_cast<int16_t>(timeout_->value()) != ReadSetting(ini, k::TimeOut)) {
        WriteSetting(ini, k::TimeOut, timeout_->value());
        changed = true;
    }
    if (debug_->isChecked() != debug_flag_) {
        debug_flag_ = debug_->isChecked();
        WriteSetting(ini, k::Debug, debug_flag_);
        changed = true;
    }
    return changed;
}

}  // namespace ui
