#pragma once

#include <QString>

class QWidget;

namespace config {
class TFastIniFile;
}
namespace engine {
class TBusTuThread;
}

namespace ui {

// Prints every template of the label list whose file exists, in list order,
// each on its entry's printer (else the "Printer" setting), without a dialog.
// Gives the number of labels printed.
int PrintLabels(QWidget* owner, const QString& serial, const QString& series);

// The serial number labels are printed with: the worker's current one as
// eight digits when a worker exists, else the "SN" setting.
QString LabelSerialText(const engine::TBusTuThread* worker, const config::TFastIniFile& ini);

// "Печать этикеток": the current serial number and the "NSer" series.
void ButtonPrintClick(QWidget* owner, const engine::TBusTuThread* worker,
                      config::TFastIniFile& ini);
// "Этикетка ...": asks for the serial number (stored as "SN") and the series
// (not stored), then prints.
void mBarCodeClick(QWidget* owner, const engine::TBusTuThread* worker, config::TFastIniFile& ini);

}  // namespace ui
