/*
 * Base of the settings tabs. Each helper makes a field filled from its ini key and pushes into
 * savers_ a closure that writes the field back, and Save runs those closures in creation order.
 * Pages that apply changes at once pass fields to WatchFocus, and this filter turns their
 * focus-out events into ApplyingFieldLeft.
 */
#include "ui/settings/setup_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

#include "base/text_helpers.h"
#include "ui/common/qt_text.h"

namespace ui {

QString Hex2(int value) {
    // The low byte is padded to two digits: 10 gives "0A", 300 gives "2C", and -1 gives "FF".
    return QString("%1").arg(value & 0xFF, 2, 16, QChar('0')).toUpper();
}

SetupPage::SetupPage(QWidget* parent, config::TFastIniFile& ini) : QWidget(parent), ini_(ini) {}

void SetupPage::Save() {
    for (const std::function<void()>& save : savers_) {
        save();
    }
}

QLineEdit* SetupPage::IntEdit(const config::IntSetting& key) {
    auto* edit = new QLineEdit(QString::number(config::ReadSetting(ini_, key)), this);
    edit->setObjectName("Edit" + Q(std::string(key.key)));
    savers_.push_back([this, key, edit] {
        config::WriteSetting(ini_, key, key.Clamp(base::TextToInt(S(edit->text()))));
    });
    return edit;
}

QLineEdit* SetupPage::HexByteEdit(const config::IntSetting& key) {
    auto* edit = new QLineEdit(Hex2(config::ReadSetting(ini_, key)), this);
    edit->setObjectName("Edit" + Q(std::string(key.key)));
    edit->setMaxLength(2);
    savers_.push_back([this, key, edit] {
        config::WriteSetting(ini_, key, base::HexToInt(S(edit->text())) & 0xFF);
    });
    return edit;
}

QLineEdit* SetupPage::TextEdit(const config::TextSetting& key) {
    auto* edit = new QLineEdit(Q(config::ReadSetting(ini_, key)), this);
    edit->setObjectName("Edit" + Q(std::string(key.key)));
    savers_.push_back([this, key, edit] { config::WriteSetting(ini_, key, S(edit->text())); });
    return edit;
}

QCheckBox* SetupPage::Check(const config::BoolSetting& key, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName("CheckBox" + Q(std::string(key.key)));
    box->setChecked(config::ReadSetting(ini_, key));
    savers_.push_back([this, key, box] { config::WriteSetting(ini_, key, box->isChecked()); });
    return box;
}

QCheckBox* SetupPage::ShowBox(const QString& name, QLineEdit* password) {
    password->setEchoMode(QLineEdit::Password);
    auto* show = new QCheckBox("Показать", this);
    show->setObjectName(name);
    // With password as the context, the connection ends when the field is destroyed.
    connect(show, &QCheckBox::toggled, password, [password](bool on) {
        password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    return show;
}

void SetupPage::WatchFocus(QWidget* widget) {
    widget->installEventFilter(this);
}

bool SetupPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        emit ApplyingFieldLeft();
    }
    // The event is passed on, so the field still loses focus normally.
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
