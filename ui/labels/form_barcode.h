#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "label_engine/label_renderer.h"
#include "label_engine/label_template.h"
#include "labels/label_variables.h"

class QPushButton;
class QPrinter;

namespace ui {

class LabelPreview;

// The label window: one template filled with the serial number, the series,
// the software version and the date. Preview mode shows it ("Печать" prints
// it with the print dialog); design mode opens the designer and closes as
// soon as it is shown; PrintNow prints it without a dialog (the window is
// then never shown).
class TFormBarcode : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Preview, Design };

    // An empty path means a new template (NewTemplateName); a missing file
    // gets the built-in design. A file that is not a template is reported
    // once and never written.
    TFormBarcode(QWidget* owner, Mode mode, const QString& series, const QString& serial,
                 const QString& printer, const QString& path);
    ~TFormBarcode() override;

    // Direct print: on the window's printer, else the "Printer" setting, else
    // the template's own, else the default printer. Sets the caption to the
    // printer used. False when nothing was printed; error then says why
    // (a barcode that does not fit on the printer's dots, no printer).
    // copies: labels of this one job (1..99; the queue makes the copies).
    bool PrintNow(QString& error, int copies = 1);
    // The values of the test behind this label (FW, U220 ...) and the stand.
    void SetRun(const labels::LabelRun& run, const QString& stand);
    bool Busy() const { return busy_; }
    const QString& TemplatePath() const { return path_; }
    bool Readable() const { return readable_; }
    // The title of its print job ("<template> — <serial number>").
    QString DocumentName() const;
    // The queue the last PrintNow sent to (the default printer when the
    // named one is unknown).
    QString PrintedOn() const { return printed_on_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

  private:
    // The printer a direct print goes to: the window's, else the "Printer"
    // setting, else the template's own (empty: the default printer).
    QString TargetPrinter() const;
    QString Variable(const QString& name) const;
    // The serial in the template's SNFORMAT, given to the barcodes.
    void ApplySerialFormat();
    void Design();
    void PrintFromPreview();
    void LayOutButtons();

    Mode mode_;
    QString path_;
    QString serial_;
    QString series_;
    QString printer_;
    QString printed_on_;
    QString sn_;        // the serial in the template's format
    QString sn_error_;  // why the format could not be applied
    labels::LabelRun run_;
    QString stand_;
    bool readable_ = true;
    bool busy_ = false;
    bool placed_ = false;
    label_engine::LabelTemplate label_;
    std::unique_ptr<label_engine::LabelRenderer> renderer_;
    LabelPreview* preview_ = nullptr;
    QWidget* button_bar_ = nullptr;
    QPushButton* design_button_ = nullptr;
    QPushButton* print_button_ = nullptr;
};

}  // namespace ui
