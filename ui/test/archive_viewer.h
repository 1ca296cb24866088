#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;

namespace ui {

class ArchiveTableModel;

// The program's own window on a results archive (Ok.csv / Error.csv), for
// stations whose desktop has no program for the file: the records newest
// first under the file's header, filtered by S/N and by result. Modeless, so
// the operator can keep it beside the test; "Обновить" (F5) reads the file
// again.
class ArchiveViewer : public QWidget {
    Q_OBJECT
  public:
    ArchiveViewer(QWidget* owner, const QString& path);

    const QString& Path() const { return path_; }
    // Reads the file again, keeping the filters.
    void Reload();

  private:
    void ApplyFilter();

    QString path_;
    ArchiveTableModel* model_;
    QLineEdit* filter_sn_;
    QLineEdit* filter_result_;
    QLabel* count_;
    QLabel* message_;
    QTableView* grid_;
};

}  // namespace ui
