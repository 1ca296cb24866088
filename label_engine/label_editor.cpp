/*
 * Edits a label template through undoable commands. Each command hands Apply a lambda that changes
 * the template. Apply snapshots the file's bytes first, restores them when the lambda refuses, and
 * passes the before and after bytes to Push, which wraps them, compressed, in a SnapshotCommand on
 * the stack. Between BeginGesture and EndGesture, Apply changes the template but pushes nothing,
 * and EndGesture pushes one step for the whole gesture. Objects are found by their Name attribute,
 * either directly on the page or inside a band element one level down. Their positions are file
 * units, which Mm and Units turn into millimetres and back.
 */
#include "label_engine/label_editor.h"

#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace label_engine {

namespace {

// An element is a band when its name starts with "Tfrx" and does not end in "View", apart from the
// page element "TfrxReportPage"; "TfrxMemoView" is therefore an object and not a band.
bool IsBand(const QString& kind) {
    return kind.startsWith("Tfrx") && !kind.endsWith("View") && kind != "TfrxReportPage";
}

// One change: the file before and after, compressed (a picture makes a
// template large). Redo and undo parse those bytes, so they leave the
// template exactly as it was.
class SnapshotCommand : public QUndoCommand {
  public:
    // The command holds a reference to the template, so it must not outlive it; in LabelEditor,
    // label_ is declared before stack_, so the stack and its commands are destroyed first.
    SnapshotCommand(LabelTemplate& label, const QString& text, QByteArray before, QByteArray after)
        : QUndoCommand(text), label_(label), before_(std::move(before)), after_(std::move(after)) {}

    void undo() override { Set(before_); }
    // QUndoStack::push calls redo at once; since the template already equals "after", parsing
    // those bytes again leaves it as it is.
    void redo() override { Set(after_); }

  private:
    void Set(const QByteArray& compressed) {
        QString error;
        // The parse error is dropped; the bytes are the ones Push packed with qCompress, unpacked
        // here.
        label_.ParseBytes(qUncompress(compressed), error);  // bytes this program wrote
    }

    LabelTemplate& label_;
    QByteArray before_;
    QByteArray after_;
};

// An object by name; the page is no object.
XmlNode* Object(const LabelTemplate& t, const QString& name) {
    // An empty name never reaches Find. The page is turned away even when its own Name matches, so
    // no command can move, resize or remove the page.
    XmlNode* o = name.isEmpty() ? nullptr : t.Find(name);
    return o == t.Page() ? nullptr : o;
}

// All the named objects, or none when one of them is unknown.
std::vector<XmlNode*> Objects(const LabelTemplate& t, const QStringList& names) {
    // All or nothing: callers treat the empty result as a refusal, so one unknown name cancels the
    // whole command.
    std::vector<XmlNode*> found;
    for (const QString& name : names) {
        XmlNode* o = Object(t, name);
        if (o == nullptr) {
            return {};
        }
        // A name given twice yields its object once, so Move does not shift it twice; Align relies
        // on the count changing to refuse such lists.
        if (std::find(found.begin(), found.end(), o) == found.end()) {
            found.push_back(o);
        }
    }
    return found;
}

// Reads Left and Top in millimetres (a missing attribute counts as 0), adds the offset and writes
// them back in file units.
void Shift(XmlNode& o, double dx_mm, double dy_mm) {
    o.SetAttr("Left", Units(Mm(o, u"Left") + dx_mm));
    o.SetAttr("Top", Units(Mm(o, u"Top") + dy_mm));
}

// Index of the first or last element child (children.size() when none).
size_t ElementIndex(const XmlNode& parent, bool last) {
    // Text children such as the "\n" separators are skipped. For children [text, A, text, B,
    // text], first is 1 and last is 3; with only text children both are the size.
    const auto& c = parent.Children();
    size_t found = c.size();
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i]->IsElement()) {
            found = i;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

}  // namespace

LabelEditor::LabelEditor(LabelTemplate label) : label_(std::move(label)) {
    // Beyond this many commands QUndoStack drops the oldest ones.
    stack_.setUndoLimit(kUndoSteps);
}

// Document order is drawing order. A band contributes the named elements inside it but not its own
// name; other named page elements are listed as they are, and unnamed elements are skipped.
QStringList LabelEditor::ObjectNames() const {
    QStringList names;
    const XmlNode* page = label_.Page();
    if (page == nullptr) {
        return names;
    }
    for (const auto& child : page->Children()) {
        if (!child->IsElement()) {
            continue;
        }
        if (IsBand(child->Name())) {
            for (const auto& o : child->Children()) {
                if (o->IsElement() && o->Has(u"Name")) {
                    names << o->Attr(u"Name");
                }
            }
        } else if (child->Has(u"Name")) {
            names << child->Attr(u"Name");
        }
    }
    return names;
}

// The paper position adds the margins, the band's Left and Top when the object sits in a band, and
// the object's own Left and Top. Example: left margin 5, top margin 3, a band at Top 10, and an
// object at Left 2, Top 3, 30 x 5 give (7, 16, 30, 5). The first match in document order wins.
QRectF LabelEditor::RectMm(const QString& name) const {
    const XmlNode* page = label_.Page();
    if (page == nullptr || name.isEmpty()) {
        return {};
    }
    const double left = label_.MarginMm(u"Left");
    const double top = label_.MarginMm(u"Top");
    for (const auto& child : page->Children()) {
        if (!child->IsElement()) {
            continue;
        }
        double dx = left;
        double dy = top;
        const XmlNode* o = nullptr;
        if (IsBand(child->Name())) {
            dx += Mm(*child, u"Left");
            dy += Mm(*child, u"Top");
            o = child->FindByName(name);
        } else if (child->Attr(u"Name") == name) {
            o = child.get();
        }
        if (o != nullptr) {
            return QRectF(dx + Mm(*o, u"Left"), dy + Mm(*o, u"Top"), Mm(*o, u"Width"),
                          Mm(*o, u"Height"));
        }
    }
    return {};
}

// Only TfrxBarCodeView objects are measured from their data; 2D codes and all other kinds return
// RectMm unchanged.
QRectF LabelEditor::ShownRectMm(const QString& name) const {
    const QRectF r = RectMm(name);
    const XmlNode* o = Object(label_, name);
    if (o == nullptr || o->Name() != "TfrxBarCodeView") {
        return r;
    }
    // The value printed: the serial number or series of the named barcodes
    // (their text is a placeholder), else the text with its variables filled.
    static const QStringList serial_names = {"BarCode", "BarCode1", "BarCode2", "BarCode3",
                                             "BarCode4"};
    QString data = o->Attr(u"Text");
    // Without printed values the Text attribute is measured as it stands, placeholders included.
    if (printed_ && serial_names.contains(name)) {
        data = serial_;
    } else if (printed_ && name == "BarCodeNSer") {
        data = series_;
    } else if (printed_) {
        data = LabelRenderer(label_, printed_).Expand(data);
    }
    return DrawnRect(*o, r, data, 1 / kUnitsPerMm);
}

// Later ShownRectMm calls, and so Align, measure auto-sized barcodes with these values.
void LabelEditor::SetPrintedValues(VariableValues values, const QString& serial,
                                   const QString& series) {
    printed_ = std::move(values);
    serial_ = serial;
    series_ = series;
}

// Example: 100 x 50 mm paper with margins of 5 left and right and 3 top and bottom gives (5, 3,
// 90, 44).
QRectF LabelEditor::AreaMm() const {
    const double left = label_.MarginMm(u"Left");
    const double top = label_.MarginMm(u"Top");
    return QRectF(left, top, label_.PaperWidthMm() - left - label_.MarginMm(u"Right"),
                  label_.PaperHeightMm() - top - label_.MarginMm(u"Bottom"));
}

QString LabelEditor::Attr(const QString& name, const QString& attribute) const {
    const XmlNode* o = Object(label_, name);
    return o ? o->Attr(attribute) : QString();
}

QString LabelEditor::Kind(const QString& name) const {
    const XmlNode* o = Object(label_, name);
    return o ? o->Name() : QString();
}

// Find searches the whole template, so the name is free of bands and the page too. The first gap
// is taken: with only Memo2 present, "Memo" gives Memo1. The loop has no bound and ends only when
// a free name is found.
QString LabelEditor::UniqueName(const QString& prefix) const {
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (label_.Find(name) == nullptr) {
            return name;
        }
    }
}

// A refusal returns false with no undo step. An accepted change that leaves the bytes identical
// (renaming to the same name, say) returns true without a step.
bool LabelEditor::Apply(const QString& text, const std::function<bool(LabelTemplate&)>& change) {
    const QByteArray before = label_.Bytes();
    if (!change(label_)) {
        QString error;
        label_.ParseBytes(before, error);  // a refused change may have begun
        return false;
    }
    if (in_gesture_) {
        return true;  // one step at the gesture's end
    }
    const QByteArray after = label_.Bytes();
    if (after == before) {
        return true;  // nothing to undo
    }
    Push(text, before, after);
    return true;
}

// QByteArray shares its data when assigned, so reusing last_after_packed_ keeps one copy of the
// shared snapshot and skips a second compression. After an undo the bytes usually differ, and
// "before" is compressed anew. Level 1 is qCompress's fastest setting.
void LabelEditor::Push(const QString& text, const QByteArray& before, const QByteArray& after) {
    // One step's "after" is mostly the next one's "before": kept once.
    const QByteArray packed_before =
        before == last_after_ ? last_after_packed_ : qCompress(before, 1);
    last_after_ = after;
    last_after_packed_ = qCompress(after, 1);
    // The stack pushes and redoes: the template is already "after".
    stack_.push(new SnapshotCommand(label_, text, packed_before, last_after_packed_));
}

// A second Begin inside a gesture is ignored, so the snapshot stays the one taken at the gesture's
// start.
void LabelEditor::BeginGesture() {
    if (!in_gesture_) {
        in_gesture_ = true;
        gesture_before_ = label_.Bytes();
    }
}

// End without Begin does nothing. Changes that cancel out over the gesture leave no step, and
// clearing the snapshot frees its bytes.
void LabelEditor::EndGesture(const QString& text) {
    if (!in_gesture_) {
        return;
    }
    in_gesture_ = false;
    const QByteArray after = label_.Bytes();
    if (after != gesture_before_) {
        Push(text, gesture_before_, after);
    }
    gesture_before_.clear();
}

// The name is chosen before Apply so the undo text and the new object agree. Appending puts the
// object last on the page, so it is drawn on top.
bool LabelEditor::Add(NewObjectKind kind, double left_mm, double top_mm, QString* name) {
    const QString new_name = UniqueName(NamePrefix(kind));
    const bool done = Apply("Добавить " + new_name, [&](LabelTemplate& t) {
        XmlNode* page = t.Page();
        if (page == nullptr) {
            return false;
        }
        page->Append(NewObject(kind, new_name, left_mm, top_mm));
        page->Append(XmlNode::Text("\n"));
        return true;
    });
    if (done && name != nullptr) {
        *name = new_name;
    }
    return done;
}

// Oversized files are refused before any decoding and leave no undo step.
bool LabelEditor::AddPicture(const QByteArray& image, double left_mm, double top_mm,
                             QString* name) {
    if (image.size() > kMaxPictureBytes) {
        return false;
    }
    const QString new_name = UniqueName("Picture");
    const QRectF area = AreaMm();
    // The picture may fill at most the room from its corner to the area's far edges. Example: a 90
    // x 44 area with the picture at (10, 4) leaves 80 x 40 mm.
    const bool done = Apply("Добавить " + new_name, [&](LabelTemplate& t) {
        XmlNode* page = t.Page();
        auto picture = NewPicture(image, new_name, left_mm, top_mm, area.width() - left_mm,
                                  area.height() - top_mm);
        if (page == nullptr || picture == nullptr) {
            return false;
        }
        page->Append(std::move(picture));
        page->Append(XmlNode::Text("\n"));
        return true;
    });
    if (done && name != nullptr) {
        *name = new_name;
    }
    return done;
}

// Outside a gesture each call is its own step, so a drag has to be wrapped in BeginGesture and
// EndGesture to undo as one.
bool LabelEditor::Move(const QStringList& names, double dx_mm, double dy_mm) {
    return Apply("Переместить", [&](LabelTemplate& t) {
        const std::vector<XmlNode*> objects = Objects(t, names);
        for (XmlNode* o : objects) {
            Shift(*o, dx_mm, dy_mm);
        }
        return !objects.empty();
    });
}

bool LabelEditor::Resize(const QString& name, double width_mm, double height_mm) {
    // The top-left comes from RectMm. For an unknown name that rectangle is empty, and SetRect
    // refuses because Object finds nothing.
    return SetRect(name, QRectF(RectMm(name).topLeft(), QSizeF(width_mm, height_mm)));
}

// "now" is read on the paper, like mm, so margin and band offsets cancel in the difference.
// Example: now.left 7, mm.left 10 and Left 2 mm give dx 3 and a new Left of 5 mm. Zero sizes pass,
// which a line of height 0 needs.
bool LabelEditor::SetRect(const QString& name, const QRectF& mm) {
    const QRectF now = RectMm(name);
    return Apply("Размер " + name, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        if (o == nullptr || mm.width() < 0 || mm.height() < 0) {
            return false;
        }
        Shift(*o, mm.left() - now.left(), mm.top() - now.top());
        o->SetAttr("Width", Units(mm.width()));
        o->SetAttr("Height", Units(mm.height()));
        return true;
    });
}

// Every name must be known, or nothing is removed. The "\n" text nodes next to the removed objects
// stay where they were.
bool LabelEditor::Remove(const QStringList& names) {
    return Apply("Удалить", [&](LabelTemplate& t) {
        const std::vector<XmlNode*> objects = Objects(t, names);
        for (XmlNode* o : objects) {
            t.Page()->Remove(o);
        }
        return !objects.empty();
    });
}

// The trimmed name is written. The same name passes the check and changes no bytes, so it returns
// true without an undo step; a name held by any other node is refused.
bool LabelEditor::Rename(const QString& name, const QString& new_name) {
    return Apply("Переименовать " + name, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        const QString n = new_name.trimmed();
        if (o == nullptr || n.isEmpty() || (n != name && t.Find(n) != nullptr)) {
            return false;
        }
        o->SetAttr("Name", n);
        return true;
    });
}

// quarter folds an angle into [0, 180) and asks for 90: -90 gives (-90 + 180) % 180 = 90 and 270
// gives 90, while 180 gives 0. int() drops fractions, and a missing Rotation counts as 0.
bool LabelEditor::SetAttr(const QString& name, const QString& attribute, const QString& value) {
    return Apply("Свойство " + attribute, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        if (o == nullptr || attribute == "Name") {
            return false;  // names change through Rename, which keeps them unique
        }
        const auto quarter = [](double degrees) { return (int(degrees) % 180 + 180) % 180 == 90; };
        // Width and height swap only when the turn crosses between upright and a quarter turn; 0
        // to 180 or 90 to 270 keeps the frame.
        if (attribute == "Rotation" && o->Name() == "TfrxBarCodeView" &&
            quarter(o->Number(u"Rotation", 0)) != quarter(value.toDouble())) {
            // The frame turns with the bars: they keep their height.
            const QString width = o->Attr(u"Width", "0");
            o->SetAttr("Width", o->Attr(u"Height", "0"));
            o->SetAttr("Height", width);
        }
        o->SetAttr(attribute, value);
        return true;
    });
}

bool LabelEditor::BringToFront(const QStringList& names) {
    // Walking ObjectNames keeps the selected objects in drawing order, so appending them one by
    // one keeps their order among themselves. Names not found there are dropped.
    QStringList ordered;  // drawing order kept among the moved objects
    for (const QString& n : ObjectNames()) {
        if (names.contains(n)) {
            ordered << n;
        }
    }
    return Apply("На передний план", [&](LabelTemplate& t) {
        const std::vector<XmlNode*> objects = Objects(t, ordered);
        for (XmlNode* o : objects) {
            // Each object moves within its own parent, band or page.
            XmlNode* parent = t.Page()->ParentOf(o);
            std::unique_ptr<XmlNode> taken = parent->Detach(o);
            const size_t last = ElementIndex(*parent, true);
            // When the parent has no element left, "at" is its size, the end. Both inserts use the
            // same index, so the "\n" ends up just before the object.
            const size_t at = last == parent->Children().size() ? last : last + 1;
            parent->Insert(at, std::move(taken));
            parent->Insert(at, XmlNode::Text("\n"));
        }
        return !objects.empty();
    });
}

bool LabelEditor::SendToBack(const QStringList& names) {
    // Putting each object at the front in turn, last first, leaves the selection in its old order:
    // for A then B, B goes in first and A then lands ahead of it.
    QStringList ordered;  // last first, so their drawing order stays
    for (const QString& n : ObjectNames()) {
        if (names.contains(n)) {
            ordered.prepend(n);
        }
    }
    return Apply("На задний план", [&](LabelTemplate& t) {
        const std::vector<XmlNode*> objects = Objects(t, ordered);
        for (XmlNode* o : objects) {
            XmlNode* parent = t.Page()->ParentOf(o);
            std::unique_ptr<XmlNode> taken = parent->Detach(o);
            const size_t first = ElementIndex(*parent, false);
            // Inserting the newline and then the object at the same index leaves the object first,
            // followed by its "\n".
            parent->Insert(first, XmlNode::Text("\n"));
            parent->Insert(first, std::move(taken));
        }
        return !objects.empty();
    });
}

bool LabelEditor::Align(const QStringList& names, AlignEdge edge) {
    std::vector<QRectF> rects;
    QRectF all;
    // The rectangles are measured before anything moves, with ShownRectMm, so barcodes line up by
    // their bars and not by their frames.
    for (const QString& n : names) {
        rects.push_back(ShownRectMm(n));
        all = all.isNull() ? rects.back() : all.united(rects.back());
    }
    // Example for a left edge: shown lefts of 10 and 20 both move to 10, and the second object
    // shifts by -10 mm.
    const QRectF to = names.size() == 1 ? AreaMm() : all;
    return Apply("Выровнять", [&](LabelTemplate& t) {
        const std::vector<XmlNode*> objects = Objects(t, names);
        // An unknown name empties the object list, and a repeated name shortens it; both make the
        // counts differ and refuse the whole alignment.
        if (objects.size() != rects.size()) {
            return false;
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            const QRectF& r = rects[i];
            double dx = 0;
            double dy = 0;
            switch (edge) {
                case AlignEdge::Left:
                    dx = to.left() - r.left();
                    break;
                case AlignEdge::HCenter:
                    dx = to.center().x() - r.center().x();
                    break;
                case AlignEdge::Right:
                    dx = to.right() - r.right();
                    break;
                case AlignEdge::Top:
                    dy = to.top() - r.top();
                    break;
                case AlignEdge::VCenter:
                    dy = to.center().y() - r.center().y();
                    break;
                case AlignEdge::Bottom:
                    dy = to.bottom() - r.bottom();
                    break;
            }
            Shift(*objects[i], dx, dy);
        }
        return true;
    });
}

QByteArray LabelEditor::Copy(const QStringList& names) const {
    XmlDocument fragment;
    fragment.root = XmlNode::Element("LabelObjects");
    fragment.root->Append(XmlNode::Text("\n"));
    const QRectF area = AreaMm();
    for (const QString& n : names) {
        // Unknown names are skipped, so the fragment may hold fewer objects than asked for.
        const XmlNode* o = Object(label_, n);
        if (o == nullptr) {
            continue;
        }
        // Placed on the page itself, wherever it was (a band, say).
        std::unique_ptr<XmlNode> copy = o->Clone();
        const QRectF r = RectMm(n);
        // Positions become relative to the page area, whether the object was on the page or in a
        // band, so pasting onto the page puts it back at the same place on the paper.
        copy->SetAttr("Left", Units(r.left() - area.left()));
        copy->SetAttr("Top", Units(r.top() - area.top()));
        fragment.root->Append(std::move(copy));
        fragment.root->Append(XmlNode::Text("\n"));
    }
    return WriteXml(fragment);
}

bool LabelEditor::Paste(const QByteArray& bytes, double dx_mm, double dy_mm, QStringList* pasted) {
    XmlDocument fragment;
    QString error;
    // Everything is checked before the template is touched, so bad clipboard data leaves no undo
    // step.
    if (!ParseXml(bytes, fragment, error) || fragment.root->Name() != "LabelObjects" ||
        !CheckTemplateNumbers(*fragment.root, error)) {
        return false;  // the clipboard may hold anything under the designer's type
    }
    QStringList names;
    const bool done = Apply("Вставить", [&](LabelTemplate& t) {
        XmlNode* page = t.Page();
        if (page == nullptr) {
            return false;
        }
        for (const auto& child : fragment.root->Children()) {
            // Only elements ending in "View" are taken; bands and other elements in a fragment are
            // ignored.
            if (!child->IsElement() || !child->Name().endsWith("View")) {
                continue;
            }
            std::unique_ptr<XmlNode> o = child->Clone();
            QString name = o->Attr(u"Name");
            // UniqueName searches label_, which is the template passed in as t. Each pasted object
            // is appended before the next name is chosen, so two pasted objects sharing a name
            // still end up with different names.
            if (name.isEmpty() || t.Find(name) != nullptr) {
                name = UniqueName(NamePrefix(*o));
                o->SetAttr("Name", name);
            }
            Shift(*o, dx_mm, dy_mm);
            page->Append(std::move(o));
            page->Append(XmlNode::Text("\n"));
            names << name;
        }
        return !names.isEmpty();
    });
    if (done && pasted != nullptr) {
        *pasted = names;
    }
    return done;
}

bool LabelEditor::Duplicate(const QStringList& names, QStringList* copies) {
    // Copy's positions are relative to the page area and Paste adds 2 mm, so the copies land 2 mm
    // right and down of the originals on the paper, even those taken from a band.
    return Paste(Copy(names), 2, 2, copies);
}

bool LabelEditor::SetPage(const QString& attribute, double mm) {
    static const QStringList known = {"PaperWidth", "PaperHeight", "LeftMargin",
                                      "TopMargin",  "RightMargin", "BottomMargin"};
    return Apply("Страница", [&](LabelTemplate& t) {
        XmlNode* page = t.Page();
        // The value is written in millimetres directly, not in file units. The margin check runs
        // after the write and works on the changed template; a refusal is rolled back by Apply.
        const bool paper = attribute.startsWith("Paper");
        if (page == nullptr || !known.contains(attribute) || !std::isfinite(mm) || mm < 0 ||
            mm > 2000 || (paper && mm < 1)) {
            return false;
        }
        page->SetAttr(attribute, QString::number(mm, 'g', 10));
        if (paper) {
            page->SetAttr("PaperSize", "256");  // a size of its own now
            // The file says what the paper's shape shows.
            page->SetAttr("Orientation",
                          t.PaperWidthMm() > t.PaperHeightMm() ? "poLandscape" : "poPortrait");
        }
        // Room for at least a millimetre of label between the margins.
        return t.MarginMm(u"Left") + t.MarginMm(u"Right") + 1 <= t.PaperWidthMm() &&
               t.MarginMm(u"Top") + t.MarginMm(u"Bottom") + 1 <= t.PaperHeightMm();
    });
}

bool LabelEditor::Landscape() const {
    return label_.PaperWidthMm() > label_.PaperHeightMm();
}

bool LabelEditor::SetLandscape(bool landscape) {
    // Asking for the orientation the paper already has succeeds with no step.
    if (landscape == Landscape()) {
        return true;
    }
    return Apply("Ориентация", [&](LabelTemplate& t) {
        XmlNode* page = t.Page();
        // A square paper has no other way round.
        if (page == nullptr || t.PaperWidthMm() == t.PaperHeightMm()) {
            return false;
        }
        // The attribute strings are swapped as they are written, so both values keep their exact
        // text.
        const QString width = page->Attr(u"PaperWidth");
        page->SetAttr("PaperWidth", page->Attr(u"PaperHeight"));
        page->SetAttr("PaperHeight", width);
        page->SetAttr("Orientation", landscape ? "poLandscape" : "poPortrait");
        return true;
    });
}

bool LabelEditor::NewReport() {
    // Going through Apply makes a new report undoable like any other change.
    return Apply("Новая этикетка", [](LabelTemplate& t) {
        t = LabelTemplate::NewReport();
        return true;
    });
}

bool LabelEditor::Save(const QString& path, QString* error) {
    if (!label_.Save(path, error)) {
        return false;
    }
    // Modified reports false from here until the stack moves again by a push, an undo or a redo.
    stack_.setClean();
    return true;
}

}  // namespace label_engine
