/*
 * Shows a results archive file as a table with two text filters. The model holds the parsed
 * records plus two index lists: one maps shown columns to file columns, the other maps shown rows
 * to record indices. Reload reads and parses the file, hands the records to the model and then
 * runs ApplyFilter. Only that filter step fills the row list, so the two must run in this order.
 */
#include "ui/test/archive_viewer.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <vector>

#include "tab_logic/archive_records.h"
#include "ui/common/qt_text.h"

namespace ui {

// The archive and the records shown: indices, newest first. The model owns
// the records, so the view never reads them after they are gone (the viewer's
// members die before its child widgets).
class ArchiveTableModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    const tab_logic::ArchiveRecords& Records() const { return records_; }
    // Resetting clears rows_, because indices into the old records mean nothing for the new ones.
    // The view stays empty until Show is called.
    void SetRecords(tab_logic::ArchiveRecords records) {
        beginResetModel();
        records_ = std::move(records);
        columns_ = records_.ColumnOrder();
        rows_.clear();
        endResetModel();
    }
    // The indices must refer to the records currently held. ApplyFilter takes them from these same
    // records.
    void Show(std::vector<size_t> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }
    // The tooltip role returns the same text as the display role, so a cell cut short by eliding
    // shows its whole value on hover.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
            return {};
        }
        const auto& record = records_.Record(rows_[static_cast<size_t>(index.row())]);
        return Q(record[columns_[static_cast<size_t>(index.column())]]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) {
            return {};
        }
        if (orientation == Qt::Vertical) {
            // Rows are numbered 1, 2, … in the order shown, not by their place in the file. After
            // filtering, the first match is labelled 1.
            return section + 1;
        }
        return Q(records_.Header()[columns_[static_cast<size_t>(section)]]);
    }

  private:
    tab_logic::ArchiveRecords records_;
    std::vector<size_t> columns_;  // file columns in the order shown
    std::vector<size_t> rows_;
};

ArchiveViewer::ArchiveViewer(QWidget* owner, const QString& path)
    : QWidget(owner, Qt::Window), path_(path) {
    setObjectName("ArchiveViewer");
    // Closing deletes the viewer, so a later OpenArchiveFile for the same path finds no child and
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Архив: " + QFileInfo(path).fileName());
    resize(900, 500);
    setMinimumSize(420, 260);

    auto* file = new QLabel("Файл: " + path, this);
    file->setObjectName("LabelFile");
    // The path can be selected and copied.
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filter_sn_ = new QLineEdit(this);
    filter_sn_->setObjectName("EditFilterSn");
    filter_sn_->setPlaceholderText("часть номера");
    filter_sn_->setClearButtonEnabled(true);
    filter_result_ = new QLineEdit(this);
    filter_result_->setObjectName("EditFilterResult");
    filter_result_->setPlaceholderText("OK, ошибка, часть текста");
    filter_result_->setClearButtonEnabled(true);
    auto* reload = new QPushButton("Обновить", this);
    reload->setObjectName("ButtonReload");
    reload->setToolTip("Прочитать файл заново (F5)");
    count_ = new QLabel(this);
    count_->setObjectName("LabelCount");
    message_ = new QLabel(this);
    message_->setObjectName("LabelMessage");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    model_ = new ArchiveTableModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName("GridArchive");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    grid_->setTextElideMode(Qt::ElideRight);
    grid_->horizontalHeader()->setStretchLastSection(true);

    auto* filters = new QHBoxLayout;
    auto* sn_label = new QLabel("S/N:", this);
    sn_label->setBuddy(filter_sn_);
    auto* result_label = new QLabel("Результат:", this);
    result_label->setBuddy(filter_result_);
    filters->addWidget(sn_label);
    filters->addWidget(filter_sn_, 1);
    filters->addWidget(result_label);
    filters->addWidget(filter_result_, 2);
    filters->addWidget(reload);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file);
    layout->addLayout(filters);
    // The grid and the message share stretch 1, and Reload makes only one of them visible, so that
    // one fills the space.
    layout->addWidget(grid_, 1);
    layout->addWidget(message_, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(count_, 1);
    auto* close = new QPushButton("Закрыть", this);
    close->setObjectName("ButtonClose");
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // The filter is applied again on every keystroke in either field.
    connect(filter_sn_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(filter_result_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(reload, &QPushButton::clicked, this, [this] { Reload(); });
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, [this] { Reload(); });
    // Closed from the keyboard too: a station may have no window manager.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // With no owner the window keeps its default position.
    if (owner != nullptr) {
        // Beside the station's window, not over its menu.
        const QRect at = owner->window()->geometry();
        // The offset is 40 px right and 60 px down from the owner window's top-left corner.
        move(at.left() + 40, at.top() + 60);
    }
    // The file is read at once, so the window opens with its records or its message.
    Reload();
}

void ArchiveViewer::Reload() {
    QFile file(path_);
    QString problem;
    tab_logic::ArchiveRecords records;
    // Three cases leave a message: the file is missing, it cannot be opened, or it parses to no
    // records. In the first two, records stays default-constructed.
    if (!file.exists()) {
        problem = "Архив пуст: файл " + path_ +
                  " ещё не создан.\nОн появится после первой проверки с таким результатом.";
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = "Не удалось прочитать файл " + path_ + ": нет доступа.";
    } else {
        const QByteArray bytes = file.readAll();
        records = tab_logic::ArchiveRecords::Parse(
            std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
        if (records.Count() == 0) {
            problem = "Архив пуст: в файле " + path_ + " нет записей.";
        }
    }
    // The model is reset even on failure, so records from an earlier read disappear.
    model_->SetRecords(std::move(records));
    message_->setText(problem);
    message_->setVisible(!problem.isEmpty());
    // The count and the grid show only when there is no problem; otherwise the message alone is
    // visible.
    count_->setVisible(problem.isEmpty());
    grid_->setVisible(problem.isEmpty());
    // The filter fields are untouched by Reload, so the new records are filtered by the same
    // texts.
    ApplyFilter();
    // Columns are sized after the rows are in, so the shown records set the widths.
    grid_->resizeColumnsToContents();
}

void ArchiveViewer::ApplyFilter() {
    const tab_logic::ArchiveRecords& records = model_->Records();
    // Records are matched by S/N text and result text, and the indices of the matches come back.
    std::vector<size_t> rows = records.Filter(S(filter_sn_->text()), S(filter_result_->text()));
    // For example, 3 matches out of 120 records read "Показано записей: 3 из 120".
    count_->setText(QString("Показано записей: %1 из %2").arg(rows.size()).arg(records.Count()));
    model_->Show(std::move(rows));
}

}  // namespace ui
