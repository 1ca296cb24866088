#pragma once

#include <QDialog>
#include <memory>

#include "label_engine/label_editor.h"
#include "label_engine/label_renderer.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;

namespace ui {

class LabelCanvas;

// The label designer: one template file edited on the label engine's own
// renderer. A tool bar adds objects, the page selects and moves them, the
// property panel edits the selection; every change can be undone. Ctrl+S
// saves to the file (a temporary file renamed over it); closing with unsaved
// changes asks whether to save them.
class LabelDesigner : public QDialog {
    Q_OBJECT
  public:
    // serial and series are the sample values of "Значения".
    LabelDesigner(QWidget* owner, const QString& path, const QString& serial, const QString& series,
                  label_engine::VariableValues values);
    ~LabelDesigner() override;

    bool Loaded() const { return loaded_; }
    label_engine::LabelEditor& Editor() { return *editor_; }
    LabelCanvas* Canvas() const { return canvas_; }
    bool Save();

  public slots:
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildToolBar();
    void BuildProperties(QWidget* panel);
    void AddObject(label_engine::NewObjectKind kind);
    void Refresh();
    void FillProperties();
    void ApplyGeometry();
    void SetZoomChoice(int index);

    QString path_;
    QString serial_;
    QString series_;
    label_engine::VariableValues values_;
    bool loaded_ = false;
    bool filling_ = false;  // the panel being filled: its signals are no edits
    std::unique_ptr<label_engine::LabelEditor> editor_;
    QToolBar* tools_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    LabelCanvas* canvas_ = nullptr;
    QComboBox* zoom_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDoubleSpinBox* left_ = nullptr;
    QDoubleSpinBox* top_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* kind_ = nullptr;
};

}  // namespace ui
