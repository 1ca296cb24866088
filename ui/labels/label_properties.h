#pragma once

#include <QWidget>

#include "label_engine/label_editor.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace ui {

class LabelCanvas;

// The designer's property panel: the selected object (the last one picked
// when several are) and the page. Each edit is one command of the editor;
// rows that do not apply to the object's kind are hidden.
class LabelProperties : public QWidget {
    Q_OBJECT
  public:
    LabelProperties(label_engine::LabelEditor& editor, LabelCanvas& canvas, QWidget* parent);

    // Shows the selection and the page as they are now.
    void Fill();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildObject(QFormLayout& form, QWidget* box);
    void BuildPage(QFormLayout& form, QWidget* box);
    void Connect();
    void FillObject(const QString& name);
    void FillPage();
    void ApplyGeometry();
    void Set(const QString& attribute, const QString& value);
    void SetFrameSides();
    void InsertVariable(const QString& name);

    label_engine::LabelEditor& editor_;
    LabelCanvas& canvas_;
    bool filling_ = false;  // the panel being filled: its signals are no edits

    QGroupBox* object_box_ = nullptr;
    QFormLayout* object_form_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDoubleSpinBox* left_ = nullptr;
    QDoubleSpinBox* top_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QLineEdit* text_ = nullptr;
    QToolButton* variables_ = nullptr;
    QWidget* text_row_ = nullptr;
    QComboBox* font_ = nullptr;
    QString shown_font_;  // the family the box was filled with
    QSpinBox* font_size_ = nullptr;
    QWidget* style_row_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QComboBox* align_ = nullptr;
    QComboBox* valign_ = nullptr;
    QComboBox* rotation_ = nullptr;
    QWidget* frame_row_ = nullptr;
    QCheckBox* frame_[4] = {};
    QDoubleSpinBox* line_width_ = nullptr;
    QComboBox* kind_ = nullptr;
    QCheckBox* auto_size_ = nullptr;
    QCheckBox* show_text_ = nullptr;
    QDoubleSpinBox* ratio_ = nullptr;

    QDoubleSpinBox* paper_width_ = nullptr;
    QDoubleSpinBox* paper_height_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QDoubleSpinBox* margins_[4] = {};
};

}  // namespace ui
