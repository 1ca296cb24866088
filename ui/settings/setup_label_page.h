#pragma once

#include <QStringList>

#include "ui/settings/setup_page.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSpinBox;

namespace ui {

// Tab " Этикетка ": automatic printing, the label templates of the data
// folder (checked ones are printed, each on its printer), the label printer,
// the label variables.
class SetupLabelPage : public SetupPage {
    Q_OBJECT
  public:
    SetupLabelPage(QWidget* parent, config::TFastIniFile& ini);

    // Lists the templates of the data folder again (done each time the tab
    // is shown and after every change of the files).
    void Refill();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The selected template's full path, or "" (none, or while refilling).
    QString Selected() const;
    void TemplateClicked();
    void TemplateChecked(QListWidgetItem* item);
    void PrinterClicked();
    // "Копий" shows the selected checked template's copies (else 1, disabled).
    void ShowCopies();
    void CopiesChanged(int copies);
    void CreateClick();
    void DeleteClick();
    void EditClick();
    void RenameClick();
    void ExportClick();
    void ImportClick();

    QListWidget* templates_ = nullptr;
    QListWidget* printers_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* edit_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QLineEdit* series_ = nullptr;
    QMenu* menu_ = nullptr;
    QStringList paths_;  // beside the check list: each template's full path
    // The first folder_count_ rows are the data folder's templates; the rest
    // are list entries naming a file elsewhere (shown only to be unchecked).
    int folder_count_ = 0;
    bool refilling_ = false;
};

}  // namespace ui
