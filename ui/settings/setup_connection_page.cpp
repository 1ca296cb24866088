#include "ui/settings/setup_connection_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
    // The configured device (a pseudo-terminal, a udev link) is offered even
    // when the system does not list it, and so is every path configured or
    // typed before in this session: choosing another port must not lose it.
    if (!device.empty()) {
        RememberPath(Q(device));
    }
    for (const QString& path : KnownPaths()) {
        AddPath(path);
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
    // Any device path may be typed; Enter adds it to the list and chooses it.
    auto* typed = new QHBoxLayout();
    typed->addWidget(new QLabel("Путь к устройству", this));
    path_ = new QLineEdit(this);
    path_->setObjectName("EditComDevice");
    path_->setPlaceholderText("/dev/serial/by-id/...");
    typed->addWidget(path_, 1);
    layout->addLayout(typed);
    // Enter in the field takes the path and goes no further: the dialog's
    // default button would close the settings as well.
    path_->installEventFilter(this);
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

QStringList& SetupConnectionPage::KnownPaths() {
    static QStringList paths;  // for the program's lifetime
    return paths;
}

void SetupConnectionPage::RememberPath(const QString& path) {
    if (!KnownPaths().contains(path)) {
        KnownPaths() << path;
    }
}

bool SetupConnectionPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == path_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            TakeTypedPath();
            return true;
        }
    }
    return SetupPage::eventFilter(watched, event);
}

void SetupConnectionPage::TakeTypedPath() {
    const QString path = path_->text().trimmed();
    if (path.isEmpty()) {
        return;
    }
    RememberPath(path);
    ports_->setCurrentItem(AddPath(path));
    path_->clear();
    emit PortClicked();
}

QListWidgetItem* SetupConnectionPage::AddPath(const QString& path) {
    const QList<QListWidgetItem*> present = ports_->findItems(path, Qt::MatchExactly);
    if (!present.isEmpty()) {
        return present.front();
    }
    auto* item = new QListWidgetItem(path, ports_);
    item->setData(Qt::UserRole, 0);
    return item;
}

bool SetupConnectionPage::Apply() {
    config::TFastIniFile& ini = Ini();
    bool changed = false;
    // Only a port the operator sees chosen is stored: with none (a click on
    // the list's empty space, a configured port not present) the stored
    // port stays as it is, never an empty or made-up one.
    const QList<QListWidgetItem*> chosen = ports_->selectedItems();
    if (!chosen.isEmpty() && !chosen.front()->text().isEmpty()) {
        const QListWidgetItem* item = chosen.front();
        const int number = item->data(Qt::UserRole).toInt();
        const std::string device = number == 0 ? S(item->text()) : "";
        if (number != 0 && number != ReadSetting(ini, k::ComPort)) {
            WriteSetting(ini, k::ComPort, number);
            changed = true;
        }
        if (device != ReadSetting(ini, k::ComDevice)) {
            WriteSetting(ini, k::ComDevice, device);
            changed = true;
        }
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
