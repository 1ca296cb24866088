/*
 * Builds the label tab as a form: an auto-print check box, a combo box of the printers the system
 * reports, and two text fields for the label variables.
 */
#include "ui/setup_label_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrinterInfo>

#include "ui/qt_text.h"

namespace ui {

namespace k = config::settings;

SetupLabelPage::SetupLabelPage(QWidget* parent, config::TFastIniFile& ini)
    : SetupPage(parent, ini) {
    auto* form = new QFormLayout(this);
    form->addRow(Check(k::AutoPrint, "Печать этикеток после успешного тестирования"));
    auto* printers = new QComboBox(this);
    printers->setObjectName("ComboBoxPrinter");
    printers->addItems(QPrinterInfo::availablePrinterNames());
    // findText gives -1 when the saved printer is not among those available, and index -1 leaves
    // the combo box with no selection.
    printers->setCurrentIndex(printers->findText(Q(ReadSetting(ini, k::Printer))));
    // The printer clicked last is kept at once.
    connect(printers, &QComboBox::activated, this,
            [this, printers] { WriteSetting(Ini(), k::Printer, S(printers->currentText())); });
    form->addRow("Принтер этикетки", printers);
    form->addRow("Версия ПО", TextEdit(k::VerPo));
    form->addRow("Номер серии", TextEdit(k::NSer));
}

}  // namespace ui
