#include "ui/labels/form_barcode.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "base/local_time.h"
#include "config/data_folder.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "label_engine/label_printer.h"
#include "labels/label_report_list.h"
#include "labels/label_variables.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/labels/label_designer.h"
#include "ui/labels/label_preview.h"

namespace ui {

namespace k = config::settings;

namespace {

// Paths already reported as unreadable in this run: one message per file,
// not one per printed label.
QSet<QString>& ReportedPaths() {
    static QSet<QString> paths;
    return paths;
}

QString Setting(const config::TextSetting& key) {
    return config::SettingsIni ? Q(config::ReadSetting(*config::SettingsIni, key))
                               : Q(std::string(key.def));
}

}  // namespace

TFormBarcode::TFormBarcode(QWidget* owner, Mode mode, const QString& series, const QString& serial,
                           const QString& printer, const QString& path)
    : QDialog(owner),
      mode_(mode),
      path_(path),
      serial_(serial),
      series_(series),
      printer_(printer),
      label_(label_engine::LabelTemplate::BuiltIn()) {
    setObjectName("FormBarcode");
    setWindowTitle("Штрих-код этикетка");
    setWindowFlag(Qt::Tool, true);
    if (path_.isEmpty()) {
        path_ = Q(labels::NewTemplateName(config::DataFolder));
    }
    if (!QFile::exists(path_)) {
        label_.Save(path_);  // how new templates come into being
    }
    QString why;
    if (label_.Load(path_, &why) == label_engine::LabelTemplate::LoadResult::Unreadable) {
        // Never overwritten: the operator may still have the only copy of it.
        readable_ = false;
        if (!ReportedPaths().contains(path_)) {
            ReportedPaths().insert(path_);
            ShowError(owner, "Не удалось прочитать шаблон этикетки: " + path_ + "\n" + why,
                      "Ошибка");
        }
    }
    ApplySerialFormat();
    renderer_ = std::make_unique<label_engine::LabelRenderer>(
        label_, [this](const QString& name) { return Variable(name); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    preview_ = new LabelPreview(this);
    if (readable_) {
        preview_->SetRenderer(renderer_.get(), label_.PaperWidthMm(), label_.PaperHeightMm());
    }
    layout->addWidget(preview_, 1);
    button_bar_ = new QWidget(this);
    button_bar_->setObjectName("PanelButtons");
    button_bar_->setFixedHeight(36);
    design_button_ = new QPushButton("Редактирование", button_bar_);
    design_button_->setObjectName("ButtonDesign");
    print_button_ = new QPushButton("Печать", button_bar_);
    print_button_->setObjectName("ButtonPrint");
    print_button_->setEnabled(readable_);
    design_button_->setEnabled(readable_);
    connect(design_button_, &QPushButton::clicked, this, [this] { Design(); });
    connect(print_button_, &QPushButton::clicked, this, [this] { PrintFromPreview(); });
    layout->addWidget(button_bar_);
    resize(520, 300);
    if (mode_ == Mode::Design) {
        if (readable_) {
            Design();
        }
        // The designer was the point: the window goes as soon as it is shown.
        QTimer::singleShot(0, this, [this] { reject(); });
    }
}

TFormBarcode::~TFormBarcode() = default;

QString TFormBarcode::Variable(const QString& name) const {
    labels::LabelValues values;
    values.serial = S(serial_);
    values.series = S(series_);
    values.po = S(Setting(k::VerPo));
    values.date = base::LocalTimeNow();
    values.sn = S(sn_);
    values.stand = S(stand_);
    values.host = S(QSysInfo::machineHostName());
    values.run = run_;
    return Q(labels::LabelVariable(S(name), values));
}

void TFormBarcode::SetRun(const labels::LabelRun& run, const QString& stand) {
    run_ = run;
    stand_ = stand;
}

void TFormBarcode::ApplySerialFormat() {
    std::string sn;
    std::string why;
    sn_error_.clear();
    if (labels::FormatSerial(S(label_.VariableValue(Q(labels::kSerialFormatVariable))), S(serial_),
                             sn, why)) {
        sn_ = Q(sn);
    } else {
        sn_ = serial_;  // shown as it is; printing says why not
        sn_error_ = Q(why);
    }
    label_.SetBarcodeTexts(sn_, series_);
}

QString TFormBarcode::TargetPrinter() const {
    QString name = printer_;
    if (name.isEmpty()) {
        name = Setting(k::Printer);
    }
    if (name.isEmpty()) {
        name = label_.PrinterName();  // the printer stored in the template
    }
    return name;
}

void TFormBarcode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        // Asked only when the window is shown: a direct print builds the
        // window without showing it and asks the queue itself.
        preview_->SetDotsPerInch(label_engine::QueueDotsPerInch(TargetPrinter()));
        const QRect g = geometry();
        config::FormGeometry form{"FormBarcode", g.x(), g.y(), g.width(), g.height()};
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->availableGeometry();
            config::RestoreFormPlacement(
                form, config::ScreenRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
            setGeometry(form.left, form.top, form.width, form.height);
        }
    }
}

void TFormBarcode::done(int result) {
    const QRect g = geometry();
    if (config::SettingsIni) {
        config::SaveFormPlacement(
            config::FormGeometry{"FormBarcode", g.x(), g.y(), g.width(), g.height()});
    }
    QDialog::done(result);
}

void TFormBarcode::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        Design();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape closes
}

void TFormBarcode::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutButtons();
}

void TFormBarcode::LayOutButtons() {
    // "Редактирование" takes the left half of the bar, "Печать" the rest.
    const int w = button_bar_->width();
    const int h = button_bar_->height();
    design_button_->setGeometry(0, 0, w / 2, h);
    print_button_->setGeometry(w / 2, 0, w - w / 2, h);
}

void TFormBarcode::Design() {
    // "Значения" shows the barcodes as printed: in the template's format.
    LabelDesigner designer(this, path_, sn_, series_,
                           [this](const QString& name) { return Variable(name); });
    ExecModal(designer);
    // The preview shows what the designer saved.
    if (label_.Load(path_) == label_engine::LabelTemplate::LoadResult::Loaded) {
        ApplySerialFormat();
        preview_->SetRenderer(renderer_.get(), label_.PaperWidthMm(), label_.PaperHeightMm());
    }
}

QString TFormBarcode::DocumentName() const {
    return label_engine::LabelDocumentName(QFileInfo(path_).completeBaseName(), serial_);
}

void TFormBarcode::PrintFromPreview() {
    if (!sn_error_.isEmpty()) {
        ShowError(this, "Этикетка не напечатана: " + sn_error_, "Печать");
        accept();
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString name = !printer_.isEmpty() ? printer_ : label_.PrinterName();
    label_engine::SetUpLabelPrinter(printer, label_, name, DocumentName());
    QPrintDialog dialog(&printer, this);
    if (ExecModal(dialog) == QDialog::Accepted) {
        // The label's paper, whatever the dialog made of it: a label is never
        // stretched onto the queue's default A4.
        label_engine::SetLabelPage(printer, label_);
        QString error;
        if (!label_engine::PrintLabel(printer, *renderer_, error)) {
            ShowError(this, "Этикетка не напечатана: " + error, "Печать");
        }
    }
    accept();  // printed or not, the window's job is done
}

bool TFormBarcode::PrintNow(QString& error, int copies) {
    if (!readable_) {
        return false;  // already reported when the template was read
    }
    if (!sn_error_.isEmpty()) {
        error = sn_error_;
        return false;
    }
    busy_ = true;
    const QString name = TargetPrinter();
    QPrinter printer(QPrinter::HighResolution);
    bool ok = label_engine::SetUpLabelPrinter(printer, label_, name, DocumentName());
    // One job asking the queue for copies: a label printer repeats the label
    // itself, and CUPS keeps one job to follow.
    printer.setCopyCount(std::clamp(copies, labels::kMinCopies, labels::kMaxCopies));
    setWindowTitle(printer.printerName());
    printed_on_ = printer.printerName();
    if (!ok) {
        error = QString("Принтер «%1» не найден").arg(name);
    }
    ok = ok && label_engine::PrintLabel(printer, *renderer_, error);
    busy_ = false;
    return ok;
}

}  // namespace ui
