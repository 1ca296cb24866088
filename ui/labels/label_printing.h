#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "label_engine/print_job_tracker.h"

class QWidget;

namespace config {
class TFastIniFile;
}
namespace engine {
class TBusTuThread;
}

namespace ui {

// Prints every template of the label list whose file exists, in list order,
// each on its entry's printer (else the "Printer" setting) in its entry's
// copies, without a dialog. Gives the number of templates printed; errors
// gets one line for each template that was not printed ("Этикетка 1:
// Штрихкод не помещается ..."); sent, when given, gets each job handed to
// CUPS, to be followed. The variables of the last passed test (FW, U220 ...)
// go on labels of its serial number.
int PrintLabels(QWidget* owner, const QString& serial, const QString& series, QStringList& errors,
                std::vector<label_engine::PrintJobRequest>* sent = nullptr);

// Keeps what the passed test leaves for its labels: the numbers of the step
// texts, the device's versions, the time, the stand. Called while the worker
// waits in its notification.
void RememberLabelRun(engine::TBusTuThread& t);

// The serial number labels are printed with: the worker's current one as
// eight digits when a worker exists, else the "SN" setting.
QString LabelSerialText(const engine::TBusTuThread* worker, const config::TFastIniFile& ini);

// "Печать этикеток": the current serial number and the "NSer" series. Gives
// the templates that were not printed, with the reason (shown by the caller:
// a message after a click, the verdict banner after a test).
QStringList ButtonPrintClick(QWidget* owner, const engine::TBusTuThread* worker,
                             config::TFastIniFile& ini,
                             std::vector<label_engine::PrintJobRequest>* sent = nullptr);
// A message listing the labels that were not printed; nothing when none.
void ShowLabelErrors(QWidget* owner, const QStringList& errors);
// "Этикетка ...": asks for the serial number (stored as "SN") and the series
// (not stored), then prints; a label not printed is said in a message.
void mBarCodeClick(QWidget* owner, const engine::TBusTuThread* worker, config::TFastIniFile& ini,
                   std::vector<label_engine::PrintJobRequest>* sent = nullptr);

}  // namespace ui
