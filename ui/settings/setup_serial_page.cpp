/*
 * Binds the serial-number server settings to a check box, two text fields and two numeric fields.
 * All are written only when Save runs, with the numbers clamped to their keys' limits.
 */
#include "ui/settings/setup_serial_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

namespace ui {

namespace k = config::settings;

SetupSerialPage::SetupSerialPage(QWidget* parent, config::TFastIniFile& ini)
    : SetupPage(parent, ini) {
    auto* form = new QFormLayout(this);
    form->addRow(Check(k::UseSerNumServer, "Получать серийные номера от сервера"));
    form->addRow("Сервер", TextEdit(k::SerNumHost));
    form->addRow("ФИО наладчика", TextEdit(k::FIO));
    form->addRow("Количество попыток", IntEdit(k::SerNumAtt));
    form->addRow("Таймаут, сек", IntEdit(k::SerNumTimeout));
}

}  // namespace ui
