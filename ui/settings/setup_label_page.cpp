/*
 * Lists the data folder's label templates (.fr3) in a check list beside the system's printers. A
 * checked template has an entry in LabelReportList that holds its printer and copy count, and
 * unchecking it removes the entry. paths_ runs parallel to the rows: the first folder_count_ rows
 * are folder files, and the rest are list entries that point elsewhere and can only be unchecked.
 * Refill rebuilds both from disk and the list, and refilling_ keeps the change handlers quiet
 * while the page itself alters checks, selection or the spin box.
 */
#include "ui/settings/setup_label_page.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "config/data_folder.h"
#include "labels/label_report_list.h"
#include "labels/template_file.h"
#include "labels/template_name.h"
#include "ui/common/qt_text.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"
#include "ui/labels/form_barcode.h"

namespace ui {

namespace k = config::settings;
using labels::LabelReportList;

namespace {

// Filter for the export and import file dialogs.
const char kFilter[] = "Файлы этикеток (*.fr3)";

// Callers append a file name straight to this, with no separator added.
QString Folder() {
    return Q(config::DataFolder);
}

// A copy that replaces the target whole or not at all. Neither end may be a
// link, a FIFO or a device: "" when done, else what stood in the way.
QString CopyReplacing(const QString& from, const QString& to) {
    std::string bytes;
    int error = 0;
    labels::TemplateFileFault fault = labels::ReadTemplateFile(S(from), bytes, error);
    if (fault == labels::TemplateFileFault::None) {
        fault = labels::WriteTemplateFile(S(to), bytes, error);
        // The fault text names the path whose step failed: the target here, the source below.
        return Q(labels::TemplateFileFaultText(fault, S(to), error));
    }
    return Q(labels::TemplateFileFaultText(fault, S(from), error));
}

// "" when name may be a template's name, else the operator's message.
QString NameRefusal(const QString& name) {
    std::string bad;
    const labels::TemplateNameFault fault = labels::CheckTemplateName(S(name), &bad);
    return Q(labels::TemplateNameFaultText(fault, bad));
}

// "" when path is a regular file or nothing (a link or FIFO is refused).
QString ReplaceRefusal(const QString& path) {
    int error = 0;
    const labels::TemplateFileFault fault = labels::InspectTemplateFile(S(path), error);
    // A target that does not exist yet is acceptable, so Missing maps to "" here; every other
    // fault goes through the fault text.
    return fault == labels::TemplateFileFault::Missing
               ? QString()
               : Q(labels::TemplateFileFaultText(fault, S(path), error));
}

}  // namespace

SetupLabelPage::SetupLabelPage(QWidget* parent, config::TFastIniFile& ini)
    : SetupPage(parent, ini) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check(k::AutoPrint, "Печать этикеток после успешного тестирования"));

    auto* lists = new QGridLayout();
    lists->addWidget(new QLabel("Печатаемые этикетки", this), 0, 0);
    lists->addWidget(new QLabel("Принтер этикетки", this), 0, 1);
    templates_ = new QListWidget(this);
    templates_->setObjectName("CheckListBoxReports");
    templates_->setToolTip("Отмеченные этикетки будут выводится на соответствующий принтер...");
    // A custom menu policy makes the list emit customContextMenuRequested, which pops up menu_
    // below.
    templates_->setContextMenuPolicy(Qt::CustomContextMenu);
    lists->addWidget(templates_, 1, 0);
    printers_ = new QListWidget(this);
    printers_->setObjectName("ListBoxPrinters");
    printers_->setToolTip("Доступные принтеры...");
    // Printers are listed once, here; Refill never reloads them.
    printers_->addItems(QPrinterInfo::availablePrinterNames());
    lists->addWidget(printers_, 1, 1);
    auto* buttons = new QHBoxLayout();
    auto* create = new QPushButton("Создать", this);
    create->setObjectName("ButtonNew");
    delete_ = new QPushButton("Удалить", this);
    delete_->setObjectName("ButtonDelete");
    edit_ = new QPushButton("Изменить", this);
    edit_->setObjectName("ButtonEdit");
    // Only TemplateClicked enables these, and only for a folder row.
    delete_->setEnabled(false);
    edit_->setEnabled(false);
    for (QPushButton* b : {create, delete_, edit_}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(new QLabel("Копий", this));
    copies_ = new QSpinBox(this);
    copies_->setObjectName("SpinEditCopies");
    copies_->setRange(labels::kMinCopies, labels::kMaxCopies);
    copies_->setToolTip("Сколько этикеток выбранного шаблона печатается на одно изделие");
    buttons->addWidget(copies_);
    lists->addLayout(buttons, 2, 0);
    layout->addLayout(lists, 1);

    auto* fields = new QGridLayout();
    fields->addWidget(new QLabel("Версия ПО", this), 0, 0);
    fields->addWidget(TextEdit(k::VerPo), 0, 1);
    fields->addWidget(new QLabel("Номер серии", this), 1, 0);
    series_ = TextEdit(k::NSer);
    fields->addWidget(series_, 1, 1);
    fields->setColumnStretch(2, 1);
    layout->addLayout(fields);

    menu_ = new QMenu(this);
    menu_->setObjectName("PopupMenuReports");
    QAction* rename = menu_->addAction("Переименовать");
    rename->setObjectName("pmRename");
    menu_->addSeparator();
    QAction* export_action = menu_->addAction("Экспорт...");
    export_action->setObjectName("pmExport");
    QAction* import_action = menu_->addAction("Импорт...");
    import_action->setObjectName("pmImport");
    connect(rename, &QAction::triggered, this, [this] { RenameClick(); });
    connect(export_action, &QAction::triggered, this, [this] { ExportClick(); });
    connect(import_action, &QAction::triggered, this, [this] { ImportClick(); });
    connect(templates_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->popup(templates_->viewport()->mapToGlobal(at)); });

    // Clearing the list in Refill also fires this; refilling_ makes those calls do nothing.
    connect(templates_, &QListWidget::currentRowChanged, this, [this] { TemplateClicked(); });
    // Also fires for the page's own setCheckState calls, which are made under refilling_.
    connect(templates_, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { TemplateChecked(item); });
    connect(printers_, &QListWidget::itemClicked, this, [this] { PrinterClicked(); });
    connect(create, &QPushButton::clicked, this, [this] { CreateClick(); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(edit_, &QPushButton::clicked, this, [this] { EditClick(); });
    // setValue in ShowCopies fires this too; CopiesChanged is guarded because Selected returns ""
    // while refilling_ is set.
    connect(copies_, &QSpinBox::valueChanged, this, [this](int copies) { CopiesChanged(copies); });
    Refill();
}

void SetupLabelPage::showEvent(QShowEvent* event) {
    SetupPage::showEvent(event);
    // Files added or removed elsewhere show up each time the tab is shown.
    Refill();
}

void SetupLabelPage::Refill() {
    refilling_ = true;
    printers_->setCurrentRow(-1);
    printers_->clearSelection();
    templates_->clear();
    paths_.clear();
    // By name: the operator finds a template where the name puts it. Links
    // are left out: they may lead out of the data folder.
    const QFileInfoList files = QDir(Folder()).entryInfoList(
        {"*.fr3"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        // The check state depends on LabelReportList holding exactly this path string.
        const QString path = Folder() + file.fileName();
        paths_ << path;
        auto* item = new QListWidgetItem(file.completeBaseName(), templates_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(LabelReportList.Find(S(path)) != nullptr ? Qt::Checked : Qt::Unchecked);
    }
    // Fixed before outside entries are appended, so later rows count as outside.
    folder_count_ = int(paths_.size());
    // Entries of Reports.ini that name a file elsewhere are printed too: they
    // are shown with their path, so they can be seen and unchecked. (The
    // entry of a template deleted here stays until the next start, unshown.)
    for (int i = 0; i < LabelReportList.Count(); ++i) {
        const QString path = Q(LabelReportList.At(i)->FileName);
        int error = 0;
        // An entry whose file is gone is not shown; it stays in the list unseen.
        if (!paths_.contains(path) &&
            labels::InspectTemplateFile(S(path), error) != labels::TemplateFileFault::Missing) {
            paths_ << path;
            auto* item = new QListWidgetItem(path + " (вне папки данных)", templates_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    // Cleared first so that TemplateClicked runs and syncs the buttons, printer and copies.
    refilling_ = false;
    TemplateClicked();
}

QString SetupLabelPage::Selected() const {
    const int row = templates_->currentRow();
    // For example, with 3 folder files and 1 outside entry, folder_count_ is 3, so row 3 gives ""
    // and delete, edit, rename, export, copies and printer assignment do nothing for it.
    if (refilling_ || row < 0 || row >= folder_count_) {
        return {};
    }
    return paths_[row];
}

void SetupLabelPage::TemplateClicked() {
    if (refilling_) {
        return;
    }
    // The printer selection is cleared and then restored only for a checked template whose entry
    // names a printer that is still available.
    printers_->setCurrentRow(-1);
    printers_->clearSelection();
    delete_->setEnabled(false);
    edit_->setEnabled(false);
    ShowCopies();
    const QString path = Selected();
    if (path.isEmpty()) {
        return;
    }
    delete_->setEnabled(true);
    edit_->setEnabled(true);
    const QListWidgetItem* item = templates_->currentItem();
    labels::LABEL_REPORT* entry = LabelReportList.Find(S(path));
    if (item->checkState() == Qt::Checked && entry != nullptr) {
        const QList<QListWidgetItem*> same =
            printers_->findItems(Q(entry->Printer), Qt::MatchExactly);
        if (!same.isEmpty() && !entry->Printer.empty()) {
            printers_->setCurrentItem(same.first());
        }
    }
}

void SetupLabelPage::TemplateChecked(QListWidgetItem* item) {
    const int row = templates_->row(item);
    if (refilling_ || row < 0 || row >= paths_.size()) {
        return;
    }
    const std::string path = S(paths_[row]);
    // Name rules apply only to folder rows; outside rows show a path, not a name.
    const QString refusal = row < folder_count_ ? NameRefusal(item->text()) : QString();
    if (item->checkState() == Qt::Checked && !refusal.isEmpty()) {
        // Reports.ini could not keep it: the check would be gone at the next start.
        refilling_ = true;
        item->setCheckState(Qt::Unchecked);
        refilling_ = false;
        ShowError(this, refusal, "Внимание");
        return;
    }
    if (item->checkState() == Qt::Checked) {
        const QListWidgetItem* printer = printers_->currentItem();
        // currentItem can outlive clearSelection, so only a selected printer counts; otherwise the
        // entry gets an empty printer.
        const bool selected = printer != nullptr && printer->isSelected();
        LabelReportList.Set(path, selected ? S(printer->text()) : std::string());
    } else {
        // For an outside row this also drops the row at the next Refill.
        LabelReportList.Remove(path);
    }
    ShowCopies();
}

void SetupLabelPage::ShowCopies() {
    const QString path = Selected();
    const QListWidgetItem* item = templates_->currentItem();
    const labels::LABEL_REPORT* entry =
        path.isEmpty() || item == nullptr || item->checkState() != Qt::Checked
            ? nullptr
            : LabelReportList.Find(S(path));
    // Set so that setValue's valueChanged reaches CopiesChanged with Selected returning ""; the
    // earlier value is restored afterwards rather than simply cleared.
    const bool refilling = std::exchange(refilling_, true);  // showing is no change
    copies_->setValue(entry != nullptr ? entry->Copies : 1);
    refilling_ = refilling;
    copies_->setEnabled(entry != nullptr);
}

void SetupLabelPage::CopiesChanged(int copies) {
    const QString path = Selected();
    const QListWidgetItem* item = templates_->currentItem();
    if (path.isEmpty() || item == nullptr || item->checkState() != Qt::Checked) {
        return;
    }
    // Only an existing entry is changed; the spin box never creates one.
    if (labels::LABEL_REPORT* entry = LabelReportList.Find(S(path))) {
        entry->Copies = copies;
    }
}

void SetupLabelPage::PrinterClicked() {
    if (refilling_ || printers_->currentItem() == nullptr) {
        return;
    }
    const std::string printer = S(printers_->currentItem()->text());
    // The click is stored as the Printer setting at once, whatever template is selected.
    config::WriteSetting(Ini(), k::Printer, printer);
    const QString path = Selected();
    const QListWidgetItem* item = templates_->currentItem();
    if (!path.isEmpty() && item != nullptr && item->checkState() == Qt::Checked) {
        if (labels::LABEL_REPORT* entry = LabelReportList.Find(S(path))) {
            entry->Printer = printer;
        }
    }
}

void SetupLabelPage::CreateClick() {
    if (refilling_) {
        return;
    }
    // Refill afterwards lists any template file written while the form was open.
    TFormBarcode label(this, TFormBarcode::Mode::Preview, "", "00000001", "", "");
    ExecModal(label);
    Refill();
}

void SetupLabelPage::EditClick() {
    const QString path = Selected();
    if (path.isEmpty()) {
        return;
    }
    const labels::LABEL_REPORT* entry = LabelReportList.Find(S(path));
    // The series is passed as typed, even if it is not yet saved.
    TFormBarcode label(this, TFormBarcode::Mode::Design, series_->text(),
                       Q(config::ReadSetting(Ini(), k::SN)),
                       entry != nullptr ? Q(entry->Printer) : QString(), path);
    ExecModal(label);
}

void SetupLabelPage::DeleteClick() {
    const QString path = Selected();
    if (path.isEmpty()) {
        return;
    }
    if (AskYesNo(this, "Действительно удалить файл '" + path + "' ?", "Внимание")) {
        // The list entry stays: printing skips it, the next start drops it.
        QFile::remove(path);
        Refill();
    }
}

void SetupLabelPage::RenameClick() {
    const QString path = Selected();
    if (path.isEmpty()) {
        return;
    }
    QString name = templates_->currentItem()->text();
    if (!InputText(this, "Изменение названия", "Введите новое название этикетки...", name)) {
        return;
    }
    // A name that is empty after trimming cancels without a message.
    name = name.trimmed();
    if (name.isEmpty()) {
        return;
    }
    if (const QString refusal = NameRefusal(name); !refusal.isEmpty()) {
        ShowError(this, refusal, "Изменение названия");
        return;
    }
    const QString target = Folder() + name + ".fr3";
    const QFileInfo from(path);
    const QFileInfo to(target);
    // The same file under another spelling (the file system decides): nothing to do.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath()) {
        return;
    }
    // The source must be a regular file, and the target must be either a regular file or absent.
    for (const QString& file : {path, target}) {
        if (const QString refusal = ReplaceRefusal(file); !refusal.isEmpty()) {
            ShowError(this, refusal, "Изменение названия");
            return;
        }
    }
    if (to.exists()) {
        // Renaming onto another template replaces it: say so first.
        if (!AskYesNo(this, "Этикетка '" + name + "' уже есть. Заменить её?", "Внимание")) {
            return;
        }
        // Its entry would otherwise stand twice in the list after the rename.
        LabelReportList.Remove(S(target));
        // Removed first, because QFile::rename fails when the destination exists.
        QFile::remove(target);
    }
    if (QFile::rename(path, target)) {
        // The entry follows the file only when the rename succeeded.
        if (labels::LABEL_REPORT* entry = LabelReportList.Find(S(path))) {
            entry->FileName = S(target);
        }
    }
    Refill();
}

void SetupLabelPage::ExportClick() {
    const QString path = Selected();
    if (path.isEmpty()) {
        return;
    }
    QString to = AskSaveFileName(this, "Экспорт этикетки", QFileInfo(path).fileName(), kFilter);
    if (to.isEmpty()) {
        return;
    }
    // "label" becomes "label.fr3", while "label.txt" is kept as it is.
    if (QFileInfo(to).suffix().isEmpty()) {
        to += ".fr3";  // the default extension
    }
    if (const QString refusal = CopyReplacing(path, to); !refusal.isEmpty()) {
        ShowError(this, refusal, "Экспорт этикетки");
    }
}

void SetupLabelPage::ImportClick() {
    const QString from = AskOpenFileName(this, "Импорт этикетки", QString(), kFilter);
    if (from.isEmpty()) {
        return;
    }
    // "a.b.fr3" gives the name "a.b" and the target "a.b.fr3" in the data folder.
    const QString name = QFileInfo(from).completeBaseName();
    QString refusal = NameRefusal(name);
    const QString target = Folder() + name + ".fr3";
    // Importing the folder's own file copies nothing, and Refill still runs.
    if (refusal.isEmpty() && from != target) {
        refusal = CopyReplacing(from, target);
    }
    if (!refusal.isEmpty()) {
        ShowError(this, refusal, "Импорт этикетки");
    }
    Refill();
}

}  // namespace ui
