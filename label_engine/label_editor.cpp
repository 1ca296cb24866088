#include "label_engine/label_editor.h"

#include <QUndoCommand>
#include <cmath>

#include "label_engine/zint_barcode.h"

namespace label_engine {

namespace {

bool IsBand(const QString& kind) {
    return kind.startsWith("Tfrx") && !kind.endsWith("View") && kind != "TfrxReportPage";
}

QString Units(double mm) {
    return QString::number(mm * kUnitsPerMm, 'f', 5);
}

double Mm(const XmlNode& o, QStringView attribute) {
    return o.Number(attribute, 0) / kUnitsPerMm;
}

// One change: the file before and after. Redo and undo parse those bytes, so
// they leave the template exactly as it was.
class SnapshotCommand : public QUndoCommand {
  public:
    SnapshotCommand(LabelTemplate& label, const QString& text, QByteArray before, QByteArray after)
        : QUndoCommand(text), label_(label), before_(std::move(before)), after_(std::move(after)) {}

    void undo() override { Set(before_); }
    void redo() override { Set(after_); }

  private:
    void Set(const QByteArray& bytes) {
        QString error;
        label_.ParseBytes(bytes, error);  // bytes this program wrote: always parse
    }

    LabelTemplate& label_;
    QByteArray before_;
    QByteArray after_;
};

std::unique_ptr<XmlNode> NewObject(NewObjectKind kind, const QString& name, double left_mm,
                                   double top_mm) {
    struct Shape {
        const char* element;
        double width_mm;
        double height_mm;
    };
    static const Shape shapes[] = {{"TfrxMemoView", 30, 5},
                                   {"TfrxBarCodeView", 30, 10},
                                   {"TfrxBarcode2DView", 15, 15},
                                   {"TfrxLineView", 20, 0},
                                   {"TfrxShapeView", 20, 10}};
    const Shape& s = shapes[int(kind)];
    auto o = XmlNode::Element(s.element);
    o->SetAttr("Name", name);
    o->SetAttr("Left", Units(left_mm));
    o->SetAttr("Top", Units(top_mm));
    o->SetAttr("Width", Units(s.width_mm));
    o->SetAttr("Height", Units(s.height_mm));
    switch (kind) {
        case NewObjectKind::Text:
            o->SetAttr("Font.Charset", "1");
            o->SetAttr("Font.Color", "0");
            o->SetAttr("Font.Height", "-13");
            o->SetAttr("Font.Name", "Arial");
            o->SetAttr("Font.Style", "0");
            o->SetAttr("Text", "[SERNUM]");
            break;
        case NewObjectKind::Barcode:
            o->SetAttr("BarType", "bcCode39");
            o->SetAttr("Font.Height", "-12");
            o->SetAttr("Font.Name", "Arial");
            o->SetAttr("Rotation", "0");
            o->SetAttr("ShowText", "True");
            o->SetAttr("Text", "12345678");
            o->SetAttr("WideBarRatio", "2");
            o->SetAttr("Zoom", "1");
            break;
        case NewObjectKind::QrCode:
            o->SetAttr("BarType", "bcCodeQR");
            o->SetAttr("Rotation", "0");
            o->SetAttr("Text", "12345678");
            break;
        case NewObjectKind::Line:
            o->SetAttr("Frame.Width", "1");
            break;
        case NewObjectKind::Rectangle:
            o->SetAttr("Shape", "skRectangle");
            o->SetAttr("Frame.Width", "1");
            break;
    }
    return o;
}

// An object by name; the page is no object.
XmlNode* Object(const LabelTemplate& t, const QString& name) {
    XmlNode* o = name.isEmpty() ? nullptr : t.Find(name);
    return o == t.Page() ? nullptr : o;
}

}  // namespace

LabelEditor::LabelEditor(LabelTemplate label) : label_(std::move(label)) {}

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

QRectF LabelEditor::ShownRectMm(const QString& name) const {
    QRectF r = RectMm(name);
    const XmlNode* o = Object(label_, name);
    if (o == nullptr || o->Name() != "TfrxBarCodeView" ||
        o->Attr(u"AutoSize", "True").compare("True", Qt::CaseInsensitive) != 0) {
        return r;
    }
    const QString type = o->Attr(u"BarType");
    const BarKind kind = type == "bcCodeEAN13"         ? BarKind::Ean13
                         : type.startsWith("bcCode39") ? BarKind::Code39
                                                       : BarKind::Code128;
    BarcodeShape shape;
    QString error;
    // Variables stand as their names here: a fair guess of the printed width.
    if (!EncodeBarcode(kind, o->Attr(u"Text"), o->Number(u"WideBarRatio", 2), shape, error)) {
        return r;
    }
    const double along = shape.width * std::max(0.1, o->Number(u"Zoom", 1)) / kUnitsPerMm;
    const int rotation = (int(o->Number(u"Rotation", 0)) % 360 + 360) % 360;
    if (rotation == 90 || rotation == 270) {
        r.setHeight(std::max(r.height(), along));
    } else {
        r.setWidth(std::max(r.width(), along));
    }
    return r;
}

QString LabelEditor::Attr(const QString& name, const QString& attribute) const {
    const XmlNode* o = Object(label_, name);
    return o ? o->Attr(attribute) : QString();
}

QString LabelEditor::UniqueName(const QString& prefix) const {
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (label_.Find(name) == nullptr) {
            return name;
        }
    }
}

bool LabelEditor::Apply(const QString& text, const std::function<bool(LabelTemplate&)>& change) {
    const QByteArray before = label_.Bytes();
    if (!change(label_)) {
        QString error;
        label_.ParseBytes(before, error);  // a refused change may have begun
        return false;
    }
    const QByteArray after = label_.Bytes();
    if (after == before) {
        return true;  // nothing to undo
    }
    // The stack pushes and redoes: the template is already "after".
    stack_.push(new SnapshotCommand(label_, text, before, after));
    return true;
}

bool LabelEditor::Add(NewObjectKind kind, double left_mm, double top_mm, QString* name) {
    static const char* prefixes[] = {"Memo", "BarCodeObj", "QRCode", "Line", "Shape"};
    const QString new_name = UniqueName(prefixes[int(kind)]);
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

bool LabelEditor::Move(const QString& name, double dx_mm, double dy_mm) {
    return Apply("Переместить " + name, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        if (o == nullptr || name.isEmpty()) {
            return false;
        }
        o->SetAttr("Left", Units(Mm(*o, u"Left") + dx_mm));
        o->SetAttr("Top", Units(Mm(*o, u"Top") + dy_mm));
        return true;
    });
}

bool LabelEditor::Resize(const QString& name, double width_mm, double height_mm) {
    return Apply("Размер " + name, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        if (o == nullptr || width_mm < 0 || height_mm < 0) {
            return false;
        }
        o->SetAttr("Width", Units(width_mm));
        o->SetAttr("Height", Units(height_mm));
        return true;
    });
}

bool LabelEditor::Remove(const QString& name) {
    return Apply("Удалить " + name, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        return o != nullptr && t.Page()->Remove(o);
    });
}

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

bool LabelEditor::SetAttr(const QString& name, const QString& attribute, const QString& value) {
    return Apply("Свойство " + attribute, [&](LabelTemplate& t) {
        XmlNode* o = Object(t, name);
        if (o == nullptr || attribute == "Name") {
            return false;  // names change through Rename, which keeps them unique
        }
        o->SetAttr(attribute, value);
        return true;
    });
}

bool LabelEditor::Save(const QString& path) {
    if (!label_.Save(path)) {
        return false;
    }
    stack_.setClean();
    return true;
}

}  // namespace label_engine
