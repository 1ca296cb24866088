/*
 * Builds new label objects and converts their geometry. Mm and Units convert between millimetres
 * and the file's units, and NamePrefix gives the prefix UniqueName numbers, either for a new kind
 * or for a pasted element. NewObject and NewPicture return standalone element nodes with every
 * attribute stored as a string. Attaching them to a page is left to the caller.
 */
#include "label_engine/label_objects.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>

#include "label_engine/label_template.h"

namespace label_engine {

// The number is written with five fixed decimals: 2.5 mm is written as 2.5 × kUnitsPerMm.
QString Units(double mm) {
    return QString::number(mm * kUnitsPerMm, 'f', 5);
}

// A missing attribute reads as 0 mm.
double Mm(const XmlNode& o, QStringView attribute) {
    return o.Number(attribute, 0) / kUnitsPerMm;
}

QString NamePrefix(NewObjectKind kind) {
    // The array is indexed by the enum's integer value, so its order must follow NewObjectKind,
    // like the shapes table in NewObject.
    static const char* prefixes[] = {"Memo", "BarCodeObj", "QRCode", "Line", "Shape"};
    return prefixes[int(kind)];
}

// Gives pasted objects a prefix matching their element; any element not listed falls back to
// "Object".
QString NamePrefix(const XmlNode& o) {
    const QString& e = o.Name();
    if (e == "TfrxBarCodeView") {
        return NamePrefix(NewObjectKind::Barcode);
    }
    if (e == "TfrxBarcode2DView") {
        return NamePrefix(NewObjectKind::QrCode);
    }
    if (e == "TfrxLineView") {
        return NamePrefix(NewObjectKind::Line);
    }
    if (e == "TfrxShapeView") {
        return NamePrefix(NewObjectKind::Rectangle);
    }
    if (e == "TfrxPictureView") {
        return "Picture";
    }
    if (e == "TfrxMemoView") {
        return NamePrefix(NewObjectKind::Text);
    }
    return "Object";
}

std::unique_ptr<XmlNode> NewObject(NewObjectKind kind, const QString& name, double left_mm,
                                   double top_mm) {
    struct Shape {
        const char* element;
        double width_mm;
        double height_mm;
    };
    // These are the default sizes in mm, in the same kind order; a line has no height.
    static const Shape shapes[] = {{"TfrxMemoView", 30, 5},
                                   {"TfrxBarCodeView", 30, 10},
                                   {"TfrxBarcode2DView", 15, 15},
                                   {"TfrxLineView", 20, 0},
                                   {"TfrxShapeView", 20, 10}};
    const Shape& s = shapes[int(kind)];
    // Every new text or code shows the serial number until told otherwise.
    const QString text = "[SERNUM]";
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
            o->SetAttr("Text", text);
            break;
        case NewObjectKind::Barcode:
            o->SetAttr("BarType", "bcCode39");
            o->SetAttr("Font.Height", "-12");
            o->SetAttr("Font.Name", "Arial");
            o->SetAttr("Rotation", "0");
            o->SetAttr("ShowText", "True");
            o->SetAttr("Text", text);
            o->SetAttr("WideBarRatio", "2");
            o->SetAttr("Zoom", "1");
            break;
        case NewObjectKind::QrCode:
            o->SetAttr("BarType", "bcCodeQR");
            o->SetAttr("Rotation", "0");
            o->SetAttr("Text", text);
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

std::unique_ptr<XmlNode> NewPicture(const QByteArray& image, const QString& name, double left_mm,
                                    double top_mm, double max_width_mm, double max_height_mm) {
    QBuffer buffer;
    buffer.setData(image);
    QImageReader reader(&buffer);
    // The format comes from the bytes' content and not from a file name; decoding also has to
    // succeed, or nothing is made.
    const QByteArray format = reader.format();
    QImage picture;
    if ((format != "png" && format != "jpeg") || !reader.read(&picture)) {
        return nullptr;
    }
    // The dialect stores the graphic's class name (length-prefixed) before its bytes.
    const QByteArray class_name = format == "png" ? "TPngImage" : "TJPEGImage";
    // The first byte holds the class name's length: 9 for "TPngImage" and 10 for "TJPEGImage".
    const QByteArray data = char(class_name.size()) + class_name + image;
    const auto mm_of = [](int pixels, int dots_per_metre) {
        // Without a stored density, 3780 dots per metre is assumed, so 378 pixels give 100 mm.
        return pixels * 1000.0 / (dots_per_metre > 0 ? dots_per_metre : 3780);
    };
    QSizeF size(mm_of(picture.width(), picture.dotsPerMeterX()),
                mm_of(picture.height(), picture.dotsPerMeterY()));
    // Only a picture too large for the room is shrunk, keeping its aspect ratio, and never below 1
    // mm: 200 x 100 mm in 80 x 40 becomes 80 x 40.
    if (size.width() > max_width_mm || size.height() > max_height_mm) {
        size.scale(QSizeF(std::max(1.0, max_width_mm), std::max(1.0, max_height_mm)),
                   Qt::KeepAspectRatio);
    }
    auto o = XmlNode::Element("TfrxPictureView");
    o->SetAttr("Name", name);
    o->SetAttr("Left", Units(left_mm));
    o->SetAttr("Top", Units(top_mm));
    o->SetAttr("Width", Units(size.width()));
    o->SetAttr("Height", Units(size.height()));
    o->SetAttr("KeepAspectRatio", "True");
    // The stored property is the prefixed bytes written as upper-case hex text.
    o->SetAttr("Picture.PropData", QString::fromLatin1(data.toHex().toUpper()));
    return o;
}

}  // namespace label_engine
