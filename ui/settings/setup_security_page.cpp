/*
 * Shows the settings password, read straight from the ini, in a masked field that registers no
 * saver, so the inherited Save does not store it. Leaving the field emits ApplyingFieldLeft, and
 * ApplyPassword does the writing.
 */
#include "ui/settings/setup_security_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/common/qt_text.h"

namespace ui {

namespace k = config::settings;

SetupSecurityPage::SetupSecurityPage(QWidget* parent, config::TFastIniFile& ini)
    : SetupPage(parent, ini) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Пароль доступа к настройкам программы\nи функциям записи", this));
    password_ = new QLineEdit(Q(ReadSetting(ini, k::Password)), this);
    password_->setObjectName("EditPassword");
    WatchFocus(password_);
    layout->addWidget(password_);
    layout->addWidget(ShowBox("CheckBoxShowPassword", password_));
    layout->addWidget(new QLabel("Оставьте поле ввода пустым для отмены пароля", this));
    layout->addStretch(1);
}

void SetupSecurityPage::ApplyPassword() {
    if (S(password_->text()) != ReadSetting(Ini(), k::Password)) {
        WriteSetting(Ini(), k::Password, S(password_->text().trimmed()));
    }
}

}  // namespace ui
