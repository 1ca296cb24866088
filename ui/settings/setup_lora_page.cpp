/*
 * Lays out the MQTT broker settings as fields bound through SetupPage, so they are written only by
 * Save, with a show box beside the masked password. The four organisation bytes are hex-byte
 * fields. Стандарт only replaces their text, which Save then stores like typed values.
 */
#include "ui/settings/setup_lora_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

namespace k = config::settings;

namespace {
// The standard organisation prefix of the "Стандарт" button.
constexpr int kStandardOui[4] = {0x70, 0xB3, 0xD5, 0x00};
}  // namespace

SetupLoraPage::SetupLoraPage(QWidget* parent, config::TFastIniFile& ini) : SetupPage(parent, ini) {
    auto* form = new QFormLayout(this);
    form->addRow("Адрес", TextEdit(k::Server));
    form->addRow("Порт", TextEdit(k::Port));
    form->addRow("ApplicationID", TextEdit(k::ApplicationID));
    form->addRow("Логин", TextEdit(k::Login));
    QLineEdit* password = TextEdit(k::PasswordMQTT);
    auto* pass_row = new QHBoxLayout();
    pass_row->addWidget(password);
    pass_row->addWidget(ShowBox("CheckBoxShowMqtt", password));
    form->addRow("Пароль", pass_row);
    form->addRow("Идентификатор", TextEdit(k::ClientID));
    auto* oui_row = new QHBoxLayout();
    QLineEdit* oui[4] = {HexByteEdit(k::OUI1), HexByteEdit(k::OUI2), HexByteEdit(k::OUI3),
                         HexByteEdit(k::OUI4)};
    for (QLineEdit* e : oui) {
        e->setToolTip("Введите значение в HEX виде 00...FF");
        oui_row->addWidget(e);
    }
    auto* standard = new QPushButton("Стандарт", this);
    standard->setObjectName("ButtonStandardOui");
    // The lambda copies the array of four edit pointers; the edits are children of this page.
    connect(standard, &QPushButton::clicked, this, [oui] {
        for (int i = 0; i < 4; ++i) {
            oui[i]->setText(Hex2(kStandardOui[i]));
        }
    });
    oui_row->addWidget(standard);
    form->addRow("Организация", oui_row);
    form->addRow(Check(k::LogMQTT, "Протокол (MQTT.log)"));
    auto* ssl = new QCheckBox("  ssl", this);
    // Disabled and bound to no key, so it is never stored.
    ssl->setEnabled(false);
    form->addRow(ssl);
}

}  // namespace ui
