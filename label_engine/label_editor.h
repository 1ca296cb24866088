#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <functional>

#include "label_engine/label_template.h"

namespace label_engine {

// What the designer's tool bar adds.
enum class NewObjectKind { Text, Barcode, QrCode, Line, Rectangle };

// A template being edited: every change is a command on an undo stack. A
// command keeps the whole file's bytes before and after it, so undo and redo
// give back exactly those bytes (labels are a few kilobytes). Objects are
// named by their Name attribute, which stays unique.
class LabelEditor {
  public:
    explicit LabelEditor(LabelTemplate label);

    const LabelTemplate& Template() const { return label_; }
    QUndoStack& Stack() { return stack_; }
    bool Modified() const { return !stack_.isClean(); }

    // Objects on the page (bands included), in drawing order.
    QStringList ObjectNames() const;
    // The object's rectangle on the paper in millimetres (margins and bands
    // added); empty for unknown names.
    QRectF RectMm(const QString& name) const;
    // What the object covers when drawn: RectMm, except for a linear barcode
    // whose width follows its data (AutoSize, the default).
    QRectF ShownRectMm(const QString& name) const;
    QString Attr(const QString& name, const QString& attribute) const;
    // "Text1", "Text2"...: the first of prefix + number no object has.
    QString UniqueName(const QString& prefix) const;

    // The commands; each returns false, and changes nothing, when it cannot
    // be done (unknown object, name taken or empty).
    // Adds an object at (left, top) mm of the page area; name gets its name.
    bool Add(NewObjectKind kind, double left_mm, double top_mm, QString* name = nullptr);
    // Each move is one undo step (an arrow key press is one).
    bool Move(const QString& name, double dx_mm, double dy_mm);
    bool Resize(const QString& name, double width_mm, double height_mm);
    bool Remove(const QString& name);
    bool Rename(const QString& name, const QString& new_name);
    bool SetAttr(const QString& name, const QString& attribute, const QString& value);

    // Writes through a temporary file renamed over path; the stack is clean after.
    bool Save(const QString& path);

  private:
    bool Apply(const QString& text, const std::function<bool(LabelTemplate&)>& change);

    LabelTemplate label_;
    QUndoStack stack_;
};

}  // namespace label_engine
