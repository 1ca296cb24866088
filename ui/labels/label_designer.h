#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "label_engine/label_editor.h"
#include "label_engine/label_renderer.h"

class QAction;
class QComboBox;
class QScrollArea;
class QToolBar;

namespace ui {

class LabelCanvas;
class LabelProperties;

// The label designer: one template file edited on the label engine's own
// renderer. Tool bars add, copy, order and align objects, the page selects,
// moves and resizes them, the property panel edits the selection and the
// page; every change can be undone. Ctrl+S saves to the file (a temporary
// file renamed over it); closing with unsaved changes asks whether to save.
class LabelDesigner : public QDialog {
    Q_OBJECT
  public:
    // serial and series are the sample values of "Значения".
    LabelDesigner(QWidget* owner, const QString& path, const QString& serial, const QString& series,
                  label_engine::VariableValues values);
    ~LabelDesigner() override;

    label_engine::LabelEditor& Editor() { return *editor_; }
    LabelCanvas* Canvas() const { return canvas_; }
    bool Save();

  public slots:
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* AddAction(QToolBar* bar, const char* name, const QString& title, const QString& hint,
                       std::function<void()> run);
    void BuildObjectTools(QToolBar* bar);
    void BuildArrangeTools(QToolBar* bar);
    void BuildViewTools(QToolBar* bar);
    void AddObject(label_engine::NewObjectKind kind);
    void AddPicture();
    void CopySelection();
    void PasteObjects();
    void DuplicateSelection();
    void Refresh();
    // Ends the typing in a property field, so its value counts.
    void CommitEdits();
    void SetZoomChoice(int index);
    // The whole paper in view (at the start and for a paper of another size).
    void ChooseZoom();
    void ShowZoom(double zoom);

    QString path_;
    QString serial_;
    QString series_;
    label_engine::VariableValues values_;
    bool shown_ = false;
    QSizeF paper_;    // the paper the zoom was chosen for
    int pastes_ = 0;  // each paste of the same copy lands 2 mm further
    std::unique_ptr<label_engine::LabelEditor> editor_;
    QScrollArea* scroll_ = nullptr;
    LabelCanvas* canvas_ = nullptr;
    LabelProperties* properties_ = nullptr;
    QComboBox* zoom_ = nullptr;
};

}  // namespace ui
