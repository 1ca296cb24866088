#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <functional>

#include "label_engine/label_objects.h"
#include "label_engine/label_renderer.h"
#include "label_engine/label_template.h"

namespace label_engine {

// Edges and centres objects are lined up on.
enum class AlignEdge { Left, HCenter, Right, Top, VCenter, Bottom };

// A template being edited: every change is a command on an undo stack. A
// command keeps the whole file's bytes before and after it, so undo and redo
// give back exactly those bytes (labels are a few kilobytes). Objects are
// named by their Name attribute, which stays unique.
class LabelEditor {
  public:
    // Steps that can be undone; the oldest go first.
    static constexpr int kUndoSteps = 300;
    // The largest picture file taken (a label's logo is a few kilobytes).
    static constexpr qsizetype kMaxPictureBytes = 1024 * 1024;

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
    // whose width follows its data (AutoSize, the default): the bars of the
    // value printed with their quiet zones (DrawnRect).
    QRectF ShownRectMm(const QString& name) const;
    // The values the label is printed with: the serial number of the
    // barcodes named for it, the series, the variables. Auto-sized barcodes
    // are measured on them; without them, on their text as it stands.
    void SetPrintedValues(VariableValues values, const QString& serial, const QString& series);
    // The page area inside the margins, mm on the paper.
    QRectF AreaMm() const;
    QString Attr(const QString& name, const QString& attribute) const;
    // The object's element name ("TfrxMemoView", ...); "" for unknown names.
    QString Kind(const QString& name) const;
    // "Text1", "Text2"...: the first of prefix + number no object has.
    QString UniqueName(const QString& prefix) const;

    // The commands; each returns false, and changes nothing, when it cannot
    // be done (unknown object, name taken or empty, bad value).
    // Adds an object at (left, top) mm of the page area; name gets its name.
    bool Add(NewObjectKind kind, double left_mm, double top_mm, QString* name = nullptr);
    // A PNG or JPEG picture of at most kMaxPictureBytes, stored inside the template.
    bool AddPicture(const QByteArray& image, double left_mm, double top_mm,
                    QString* name = nullptr);
    // Each call is one undo step (an arrow key press is one).
    bool Move(const QStringList& names, double dx_mm, double dy_mm);
    bool Move(const QString& name, double dx_mm, double dy_mm) {
        return Move(QStringList{name}, dx_mm, dy_mm);
    }
    bool Resize(const QString& name, double width_mm, double height_mm);
    // Position and size at once, mm on the paper (a drag of a handle).
    bool SetRect(const QString& name, const QRectF& mm);
    bool Remove(const QStringList& names);
    bool Remove(const QString& name) { return Remove(QStringList{name}); }
    bool Rename(const QString& name, const QString& new_name);
    // A linear barcode turned by a quarter more or less swaps its width and
    // height: the frame turns with the bars.
    bool SetAttr(const QString& name, const QString& attribute, const QString& value);
    // Drawing order: to the top (drawn last) or to the bottom of its band or page.
    bool BringToFront(const QStringList& names);
    bool SendToBack(const QStringList& names);
    // Several objects line up on the edge or centre of all of them; a single
    // one on that of the page area.
    bool Align(const QStringList& names, AlignEdge edge);

    // The objects as a fragment for the clipboard (positions on the page area).
    QByteArray Copy(const QStringList& names) const;
    // Adds a fragment's objects shifted by (dx, dy) mm; names already taken
    // get new ones. pasted gets the names of the new objects.
    bool Paste(const QByteArray& fragment, double dx_mm, double dy_mm,
               QStringList* pasted = nullptr);
    // Copy and paste 2 mm to the right and down.
    bool Duplicate(const QStringList& names, QStringList* copies = nullptr);

    // Page setup: "PaperWidth", "PaperHeight" (> 0, the paper becomes a
    // custom size), "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"
    // (>= 0, the page area keeps some room).
    bool SetPage(const QString& attribute, double mm);
    // Landscape: the paper wider than high. Turning it swaps width and
    // height (and sets the file's Orientation to match; a square paper is
    // refused); a typed paper size writes Orientation to match as well.
    bool SetLandscape(bool landscape);
    bool Landscape() const;
    // Replaces everything with a new report of the designer's defaults.
    bool NewReport();

    // A mouse drag: the commands between Begin and End change the template
    // at once but become one undo step at End (none if nothing changed).
    void BeginGesture();
    void EndGesture(const QString& text);

    // Writes through a temporary file renamed over path; the stack is clean after.
    bool Save(const QString& path, QString* error = nullptr);

  private:
    bool Apply(const QString& text, const std::function<bool(LabelTemplate&)>& change);
    void Push(const QString& text, const QByteArray& before, const QByteArray& after);

    LabelTemplate label_;
    VariableValues printed_;
    QString serial_;
    QString series_;
    QUndoStack stack_;
    bool in_gesture_ = false;
    QByteArray gesture_before_;
    QByteArray last_after_;  // the last step's "after", as written and packed
    QByteArray last_after_packed_;
};

}  // namespace label_engine
