/*
 * Prints the label list's templates without dialogs, each through a preview-mode TFormBarcode. The
 * last passed test's values are kept in a function-local static, so labels with that same serial
 * number get them. The click handlers pick the serial (the worker's or the SN setting) and the
 * series, call PrintLabels, and either return its error lines or show them; handed-off jobs are
 * appended to sent for following.
 */
#include "ui/labels/label_printing.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>

#include "config/settings_catalog.h"
#include "engine/bus_tu_thread.h"
#include "labels/label_report_list.h"
#include "labels/label_variables.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/labels/form_barcode.h"

namespace ui {

namespace k = config::settings;

namespace {

// The run kept by RememberLabelRun; sn is compared with a label's serial to decide whether run
// applies.
struct RememberedRun {
    int32_t sn = 0;
    labels::LabelRun run;
    QString stand;
};

RememberedRun& LastRun() {
    static RememberedRun last;
    return last;
}

}  // namespace

void RememberLabelRun(engine::TBusTuThread& t) {
    RememberedRun& last = LastRun();
    last.sn = t.sn.load();
    last.run.present = true;
    // The test result's texts are turned into a std::vector<std::string> for RunValues.
    last.run.measured = tab_logic::RunValues(
        std::vector<std::string>(t.test_result.text.begin(), t.test_result.text.end()));
    const tulink::BusStateInfo state = t.Bus().State();
    // Firmware becomes major.minor (2 and 5 give "2.5"); hardware is the state's type number.
    last.run.firmware =
        std::to_string(state.version_major) + "." + std::to_string(state.version_minor);
    last.run.hardware = std::to_string(state.type);
    last.run.time = base::LocalTimeNow();
    last.stand = QString::number(t.Tu().Identity().stand);
}

int PrintLabels(QWidget* owner, const QString& serial, const QString& series, QStringList& errors,
                std::vector<label_engine::PrintJobRequest>* sent) {
    int printed = 0;
    // A copy of the entries: a message box opened while printing may run
    // events, and the list must not change under the loop.
    std::vector<labels::LABEL_REPORT> entries;
    for (int i = 0; i < labels::LabelReportList.Count(); ++i) {
        entries.push_back(*labels::LabelReportList.At(i));
    }
    for (const labels::LABEL_REPORT& entry : entries) {
        const QString path = Q(entry.FileName);
        if (!QFile::exists(path)) {
            continue;  // a template that is gone is skipped without a message
        }
        TFormBarcode label(owner, TFormBarcode::Mode::Preview, series, serial, Q(entry.Printer),
                           path);
        // The run's values only on a label of the device that was tested.
        bool number = false;
        // The serial must parse as a number and equal the remembered sn; "00001234" parses to
        // 1234, so it matches an sn of 1234 despite the leading zeros.
        const bool same = LastRun().run.present && serial.toLongLong(&number) == LastRun().sn;
        // Otherwise an empty LabelRun is set; the stand is passed either way.
        label.SetRun(same && number ? LastRun().run : labels::LabelRun{}, LastRun().stand);
        QString error;
        // The time just before printing goes into the request.
        const std::time_t since = std::time(nullptr);
        if (label.PrintNow(error, entry.Copies)) {
            ++printed;
            if (sent != nullptr) {
                sent->push_back({S(label.PrintedOn()), S(label.DocumentName()), S(serial),
                                 S(QFileInfo(path).completeBaseName()), since});
            }
        } else if (!error.isEmpty()) {
            errors << QFileInfo(path).completeBaseName() + ": " + error;
        }
        // Runs events until the form is idle, so it is not destroyed at the end of the iteration
        // while still working.
        while (label.Busy()) {
            QCoreApplication::processEvents();
        }
    }
    return printed;
}

QString LabelSerialText(const engine::TBusTuThread* worker, const config::TFastIniFile& ini) {
    if (worker == nullptr) {
        return Q(config::ReadSetting(ini, k::SN));
    }
    char text[16];
    // Zero-padded to eight digits: sn 1234 gives "00001234".
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(worker->sn.load()));
    return QString::fromLatin1(text);
}

QStringList ButtonPrintClick(QWidget* owner, const engine::TBusTuThread* worker,
                             config::TFastIniFile& ini,
                             std::vector<label_engine::PrintJobRequest>* sent) {
    QStringList errors;
    // The printed count is dropped; only the errors go back.
    PrintLabels(owner, LabelSerialText(worker, ini), Q(config::ReadSetting(ini, k::NSer)), errors,
                sent);
    return errors;
}

void ShowLabelErrors(QWidget* owner, const QStringList& errors) {
    if (!errors.isEmpty()) {
        ShowError(owner, "Этикетка не напечатана:\n" + errors.join("\n"), "Печать этикеток");
    }
}

void mBarCodeClick(QWidget* owner, const engine::TBusTuThread* worker, config::TFastIniFile& ini,
                   std::vector<label_engine::PrintJobRequest>* sent) {
    QString serial = LabelSerialText(worker, ini);
    // Cancelling here prints and stores nothing. The serial is stored as SN before the series
    // question, so it stays stored even if that one is cancelled.
    if (!InputText(owner, "Штрих-код", "Введите серийный номер", serial)) {
        return;
    }
    config::WriteSetting(ini, k::SN, S(serial));
    QString series = Q(config::ReadSetting(ini, k::NSer));
    if (!InputText(owner, "Номер серии", "Введите номер серии", series)) {
        return;
    }
    QStringList errors;
    PrintLabels(owner, serial, series, errors, sent);
    ShowLabelErrors(owner, errors);
}

}  // namespace ui
