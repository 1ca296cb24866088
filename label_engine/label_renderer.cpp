/*
 * Draws a label template's objects onto a QPainter in the template's own screen units (96 per
 * inch), scaled to whatever paper rectangle the caller gives. ForEachObject walks the page's
 * direct objects and the objects inside bands, handing each one with its offset to DrawObject,
 * which picks a drawing routine by element name. Texts and barcode data first pass through Expand,
 * which replaces each [name] with the value the VariableValues callback returns. Barcodes are
 * drawn either as vectors or, when a printer resolution is known, laid on whole printer dots via
 * PlanOnDots. BarcodesFit runs the same dot planning without drawing, so a label can be refused
 * before a printer is opened.
 */
#include "label_engine/label_renderer.h"

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

#include "label_engine/barcode_dots.h"
#include "label_engine/label_template.h"
#include "label_engine/zint_barcode.h"

namespace label_engine {

namespace {

// Band elements hold objects placed relative to the band.
bool IsBand(const QString& kind) {
    // Only these element names count as bands; any other page child is treated as a free-standing
    // object.
    static const QStringList bands = {"TfrxReportTitle", "TfrxReportSummary", "TfrxPageHeader",
                                      "TfrxPageFooter",  "TfrxMasterData",    "TfrxHeader",
                                      "TfrxFooter",      "TfrxDetailData",    "TfrxGroupHeader",
                                      "TfrxGroupFooter", "TfrxChild"};
    return bands.contains(kind);
}

// An absent attribute gives def; a present one is true only for "True" in any letter case, so "1"
// or "yes" read as false.
bool IsTrue(const XmlNode& o, QStringView attribute, bool def) {
    if (!o.Has(attribute)) {
        return def;
    }
    return o.Attr(attribute).compare("True", Qt::CaseInsensitive) == 0;
}

// Delphi colours are 0x00BBGGRR; some names are written as words.
QColor DelphiColor(const QString& text, QColor def) {
    // An empty attribute keeps the caller's default, which is how an unset colour stays
    // transparent for fills and black for pens.
    if (text.isEmpty()) {
        return def;
    }
    static const QHash<QString, QColor> named = {
        {"clBlack", Qt::black}, {"clWhite", Qt::white},
        {"clRed", Qt::red},     {"clGreen", QColor(0, 128, 0)},
        {"clBlue", Qt::blue},   {"clNone", Qt::transparent},
        {"clGray", Qt::gray}};
    if (named.contains(text)) {
        return named.value(text);
    }
    bool ok = false;
    // The low byte is red, so 255 gives pure red and 16711680 (0xFF0000) gives pure blue; the top
    // byte is dropped.
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < 0) {
        return v == 0x1FFFFFFF ? Qt::transparent : def;
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Font.Height is negative pixels of character height (96 per inch).
QFont ObjectFont(const XmlNode& o, double px_per_unit) {
    QFont font(o.Attr(u"Font.Name", "Arial"));
    // The sign is ignored, so -13 and 13 both give 13 units; scaled by px_per_unit and never below
    // 1 pixel.
    const double height = std::abs(o.Number(u"Font.Height", -13));
    font.setPixelSize(std::max(1, int(std::lround(height * px_per_unit))));
    const int style = int(o.Number(u"Font.Style", 0));
    // Font.Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out, so 3 gives bold
    // italic.
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    return font;
}

// Maps the BarType attribute to a BarKind; any BarType starting with bcCode128 counts as Code 128.
BarKind KindOf(const XmlNode& o, bool& known) {
    const QString type = o.Attr(u"BarType");
    known = true;
    if (type == "bcCode39" || type == "bcCode39Extended")
        return BarKind::Code39;
    if (type.startsWith("bcCode128"))
        return BarKind::Code128;
    if (type == "bcCodeEAN13")
        return BarKind::Ean13;
    if (type == "bcCodeQR")
        return BarKind::QrCode;
    if (type == "bcCodeDataMatrix")
        return BarKind::DataMatrix;
    // For an unrecognised type the returned Code128 is only a placeholder; callers must check
    // known before using it.
    known = false;
    return BarKind::Code128;
}

// Left and Top are relative to the band or page margin, so dx and dy carry that origin; all four
// values are in screen units.
QRectF ObjectRect(const XmlNode& o, double dx, double dy) {
    return QRectF(dx + o.Number(u"Left", 0), dy + o.Number(u"Top", 0), o.Number(u"Width", 0),
                  o.Number(u"Height", 0));
}

// A barcode object laid out on a printer's dots, before its rotation: along
// = the reading direction.
struct DotPlan {
    BarKind kind = BarKind::Code128;
    BarcodeShape shape;
    BarcodeDots dots;
    // Dots the symbol would need along its reading direction; used for the "needs N mm" message
    // when fits is false.
    int needed_dots = 0;
    bool fits = false;
    // Normalised to 0..359 degrees, counter-clockwise as drawn.
    int rotation = 0;
    QSizeF box;         // the object, unrotated, in units
    double width = 0;   // units the symbol may take along (the object's, or the data's at zoom)
    double text_h = 0;  // units of the human-readable line (0: none)
    QFont font;
};

// Whole dots of a length, within what any label printer has (a file may
// hold any number).
int Dots(double dots) {
    // Truncates rather than rounds; a negative or NaN length gives 0 and anything above 20000 is
    // held at 20000, so a corrupt size cannot ask for a huge image.
    return dots > 0 ? int(std::min(dots, 20000.0)) : 0;
}

// False when the object is no barcode the engine can draw (unknown kind or
// data the symbology refuses); otherwise plan.fits says whether it fits. r
// is the drawn rectangle (DrawnRect): an auto-sized code's quiet zones included.
bool PlanOnDots(const XmlNode& o, const QRectF& r, const QString& data, double dpi, DotPlan& plan) {
    bool known = false;
    plan.kind = KindOf(o, known);
    QString error;
    // Code 39 as zint draws it (wide = two modules): the ratio is applied on dots.
    if (!known || !EncodeBarcode(plan.kind, data, 2, plan.shape, error)) {
        return false;
    }
    // Adding 360 before the second modulo turns a negative angle into its positive equal: -90
    // becomes 270.
    plan.rotation = (int(o.Number(u"Rotation", 0)) % 360 + 360) % 360;
    const bool quarter = plan.rotation == 90 || plan.rotation == 270;
    // For a quarter turn the object's height is the length along the bars, so width and height
    // swap before planning.
    plan.box = quarter ? QSizeF(r.height(), r.width()) : r.size();
    plan.width = plan.box.width();
    const double units_per_dot = 96.0 / dpi;
    const double eps = 1e-6;
    // At 203 dpi a dot is 96/203 ≈ 0.473 units; a 50 mm object (≈189 units) gives 399.6, truncated
    // to 399 dots. The epsilon keeps an exact fit such as 400.0 from becoming 399.
    int width_dots = Dots(plan.box.width() / units_per_dot + eps);
    int height_dots = 0;
    if (plan.shape.two_d) {
        height_dots = Dots(plan.box.height() / units_per_dot + eps);
    } else {
        const bool show_text = IsTrue(o, u"ShowText", true);
        plan.font = ObjectFont(o, 1.0);
        // The human-readable line takes the font's full line height from the object's height; the
        // bars get the rest, at least one unit.
        plan.text_h = show_text ? QFontMetricsF(plan.font).height() : 0;
        height_dots =
            std::max(1, Dots(std::max(1.0, plan.box.height() - plan.text_h) / units_per_dot + 0.5));
    }
    // LayOutOnDots gets the file's WideBarRatio here, while encoding used a fixed 2; it fills
    // plan.dots and needed_dots whatever the outcome.
    plan.fits = LayOutOnDots(plan.shape, plan.kind, o.Number(u"WideBarRatio", 2), width_dots,
                             height_dots, plan.dots, plan.needed_dots);
    return true;
}

bool IsBarcode(const XmlNode& o) {
    return o.Name() == "TfrxBarCodeView" || o.Name() == "TfrxBarcode2DView";
}

QString ExpandWith(const QString& text, const VariableValues& values) {
    // Matches one bracketed name with no brackets inside it, so "[a[b]]" expands only "[b]".
    static const QRegularExpression var(R"(\[([^\[\]]+)\])");
    QString out;
    qsizetype last = 0;
    for (auto it = var.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // Spaces and angle brackets around the name are stripped: "[ <SERNUM> ]" asks the callback
        // for "SERNUM".
        const QString name = m.captured(1).trimmed().remove('<').remove('>');
        // With no callback every variable becomes empty text, and unmatched text is copied
        // unchanged.
        out += values ? values(name) : QString();
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

}  // namespace

LabelRenderer::LabelRenderer(const LabelTemplate& label, VariableValues values)
    : label_(label), values_(std::move(values)) {}

QString LabelRenderer::Expand(const QString& text) const {
    return ExpandWith(text, values_);
}

QString LabelRenderer::SizingText(const QString& text) const {
    // The sizing callback, when set, decides an auto-sized barcode's length; otherwise the
    // printing values are used for both.
    return ExpandWith(text, sizing_ ? sizing_ : values_);
}

QRectF DrawnRect(const XmlNode& o, const QRectF& rect, const QString& data,
                 double units_per_screen_unit) {
    // Only linear barcode objects with AutoSize on (its default) change size; 2D codes and
    // fixed-size ones keep the file's rectangle.
    if (o.Name() != "TfrxBarCodeView" || !IsTrue(o, u"AutoSize", true)) {
        return rect;
    }
    bool known = false;
    const BarKind kind = KindOf(o, known);
    BarcodeShape shape;
    QString error;
    // Data the symbology refuses leaves the rectangle as stored, so the refusal note is drawn in
    // the object's own box.
    if (!known || !EncodeBarcode(kind, data, o.Number(u"WideBarRatio", 2), shape, error)) {
        return rect;
    }
    // One module per Zoom screen units, the quiet zones white within.
    const double along = (shape.width + 2 * QuietModules(kind)) *
                         std::max(0.1, o.Number(u"Zoom", 1)) * units_per_screen_unit;
    const int rotation = (int(o.Number(u"Rotation", 0)) % 360 + 360) % 360;
    QRectF r = rect;
    if (rotation == 90 || rotation == 270) {
        // The length replaces the height for a quarter turn and the width otherwise; the other
        // side and the top-left corner stay as stored.
        r.setHeight(along);
    } else {
        r.setWidth(along);
    }
    return r;
}

QString BarcodeRefusal(const XmlNode& o, const QString& data) {
    bool known = false;
    const BarKind kind = KindOf(o, known);
    if (!known || !IsBarcode(o)) {
        return {};
    }
    // Indexed by the BarKind value, so this order has to follow the enum's.
    static const char* const names[] = {"Code 39", "Code 128", "EAN-13", "QR", "DataMatrix"};
    const QString name = names[int(kind)];
    if (kind == BarKind::Ean13) {
        // Any EAN-13 refusal gets the same message, whatever the data.
        return name + ": нужны 12 цифр";
    }
    // A bracket left after expansion means a variable had no value, so the note shows its name and
    // says it is filled in at print time.
    if (data.contains('[')) {
        return name + ": " + data + " — при печати";  // a variable's name, at design time
    }
    return name + (data.isEmpty() ? ": нет данных" : ": недопустимые знаки");
}

void LabelRenderer::ForEachObject(
    const std::function<void(const XmlNode&, double dx, double dy)>& f) const {
    XmlNode* page = label_.Page();
    if (page == nullptr) {
        return;
    }
    // Margins in millimetres are turned into screen units, so every object's offset includes the
    // page margin.
    const double left = label_.MarginMm(u"Left") * kUnitsPerMm;
    const double top = label_.MarginMm(u"Top") * kUnitsPerMm;
    for (const auto& child : page->Children()) {
        if (!child->IsElement()) {
            continue;
        }
        if (IsBand(child->Name())) {
            // A band's objects are placed relative to the band, so the band's own Left and Top are
            // added to the margin.
            const double bx = left + child->Number(u"Left", 0);
            const double by = top + child->Number(u"Top", 0);
            for (const auto& o : child->Children()) {
                if (o->IsElement()) {
                    f(*o, bx, by);
                }
            }
        } else if (child->Has(u"Left") || child->Has(u"Top")) {
            f(*child, left, top);
        }
    }
}

void LabelRenderer::Render(QPainter& p, const QRectF& paper, double dpi) const {
    p.save();
    // The white fill and clip cover only the paper rectangle; the save/restore pair leaves the
    // caller's painter state untouched.
    p.fillRect(paper, Qt::white);
    p.setClipRect(paper);
    const double w = label_.PaperWidthMm();
    const double h = label_.PaperHeightMm();
    // From here on one unit is one screen unit of the template (96 per inch).
    p.translate(paper.topLeft());
    // Separate x and y scales stretch the template to the given rectangle even if its aspect
    // differs from the paper's.
    p.scale(paper.width() / (w * kUnitsPerMm), paper.height() / (h * kUnitsPerMm));
    ForEachObject([&](const XmlNode& o, double dx, double dy) { DrawObject(p, o, dx, dy, dpi); });
    p.restore();
}

bool LabelRenderer::BarcodesFit(double dpi, QString& error) const {
    bool fits = true;
    ForEachObject([&](const XmlNode& o, double dx, double dy) {
        // Once one barcode has failed, the rest are skipped so error names the first failing
        // object.
        if (!fits || !IsTrue(o, u"Visible", true) || !IsBarcode(o)) {
            return;
        }
        const QString data = Expand(o.Attr(u"Text"));
        // The length comes from the sizing text while the encoded data comes from the real values,
        // matching what DrawObject will draw.
        const QRectF r = DrawnRect(o, ObjectRect(o, dx, dy), SizingText(o.Attr(u"Text")));
        DotPlan plan;
        // A barcode that cannot be planned at all (unknown kind or refused data) does not make the
        // label fail here; it is drawn as a hatched box.
        if (PlanOnDots(o, r, data, dpi, plan) && !plan.fits) {
            fits = false;
            error =
                QString("Штрихкод не помещается на этикетке: объект «%1», нужна ширина %2 мм")
                    .arg(o.Attr(u"Name", o.Name()))
                    .arg(QLocale(QLocale::Russian).toString(plan.needed_dots * 25.4 / dpi, 'f', 1));
        }
    });
    return fits;
}

void LabelRenderer::DrawObject(QPainter& p, const XmlNode& o, double dx, double dy,
                               double dpi) const {
    QRectF r = ObjectRect(o, dx, dy);
    // Invisible objects draw nothing, not even a placeholder.
    if (!IsTrue(o, u"Visible", true)) {
        return;
    }
    if (IsBarcode(o)) {
        r = DrawnRect(o, r, SizingText(o.Attr(u"Text")));
    }
    p.save();
    const QString& kind = o.Name();
    if (kind == "TfrxMemoView" || kind == "TfrxSysMemoView") {
        DrawMemo(p, o, r);
    } else if ((kind == "TfrxBarCodeView" || kind == "TfrxBarcode2DView") && dpi > 0) {
        DrawBarcodeOnDots(p, o, r, dpi);
    } else if (kind == "TfrxBarCodeView" || kind == "TfrxBarcode2DView") {
        DrawBarcode(p, o, r);
    } else if (kind == "TfrxLineView") {
        DrawLine(p, o, r);
    } else if (kind == "TfrxShapeView") {
        DrawShape(p, o, r);
    } else if (kind == "TfrxPictureView") {
        DrawPicture(p, o, r);
    } else {
        // Any element name not handled above is drawn as a hatched box with its name.
        DrawUnknown(p, o, r);
    }
    p.restore();
}

void LabelRenderer::DrawFrame(QPainter& p, const XmlNode& o, const QRectF& r) const {
    // Frame.Typ: 1 left, 2 right, 4 top, 8 bottom (15 all); words as written by newer files.
    const QString typ = o.Attr(u"Frame.Typ", "0");
    bool numeric = false;
    int sides = typ.toInt(&numeric);
    if (!numeric) {
        // Word form: "ftLeft, ftTop" gives 1 | 4 = 5, the same as the numeric "5".
        sides = (typ.contains("ftLeft") ? 1 : 0) | (typ.contains("ftRight") ? 2 : 0) |
                (typ.contains("ftTop") ? 4 : 0) | (typ.contains("ftBottom") ? 8 : 0);
    }
    if (sides == 0) {
        return;
    }
    // Frame.Width is in screen units, since the painter is already scaled.
    p.setPen(QPen(DelphiColor(o.Attr(u"Frame.Color"), Qt::black), o.Number(u"Frame.Width", 1)));
    p.setBrush(Qt::NoBrush);
    if (sides & 1)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & 2)
        p.drawLine(r.topRight(), r.bottomRight());
    if (sides & 4)
        p.drawLine(r.topLeft(), r.topRight());
    if (sides & 8)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void LabelRenderer::DrawMemo(QPainter& p, const XmlNode& o, const QRectF& r) const {
    const QColor fill = DelphiColor(o.Attr(u"Color"), Qt::transparent);
    if (fill.alpha() > 0) {
        p.fillRect(r, fill);
    }
    const QString text = Expand(o.Attr(u"Text"));
    const double px_per_unit = 1.0;  // the painter is already in screen units
    p.setFont(ObjectFont(o, px_per_unit));
    p.setPen(DelphiColor(o.Attr(u"Font.Color"), Qt::black));
    int flags = Qt::TextWordWrap;
    const QString h = o.Attr(u"HAlign", "haLeft");
    flags |= h == "haRight"    ? Qt::AlignRight
             : h == "haCenter" ? Qt::AlignHCenter
             : h == "haBlock"  ? Qt::AlignJustify
                               : Qt::AlignLeft;
    const QString v = o.Attr(u"VAlign", "vaTop");
    flags |= v == "vaBottom" ? Qt::AlignBottom : v == "vaCenter" ? Qt::AlignVCenter : Qt::AlignTop;
    // The angle is not normalised here, so only exactly 90 or 270 swaps the text box's sides.
    const int rotation = int(o.Number(u"Rotation", 0)) % 360;
    if (rotation != 0) {
        // Rotated counter-clockwise about the centre; the text box turns with it.
        p.save();
        p.translate(r.center());
        p.rotate(-rotation);
        const bool quarter = rotation == 90 || rotation == 270;
        const QSizeF size = quarter ? QSizeF(r.height(), r.width()) : r.size();
        // The text box is centred on the origin after rotation, so the text turns about the
        // object's centre.
        p.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), flags, text);
        p.restore();
    } else {
        p.drawText(r.adjusted(2, 1, -2, -1), flags, text);  // the dialect's small gap
    }
    DrawFrame(p, o, r);
}

void LabelRenderer::DrawBarcode(QPainter& p, const XmlNode& o, QRectF r) const {
    bool known = false;
    const BarKind kind = KindOf(o, known);
    if (!known) {
        DrawUnknown(p, o, r);
        return;
    }
    const QString data = Expand(o.Attr(u"Text"));
    BarcodeShape shape;
    QString error;
    if (!EncodeBarcode(kind, data, o.Number(u"WideBarRatio", 2), shape, error)) {
        DrawUnknown(p, o, r, BarcodeRefusal(o, data));  // why nothing is drawn
        return;
    }
    const double zoom = std::max(0.1, o.Number(u"Zoom", 1));
    const int rotation = (int(o.Number(u"Rotation", 0)) % 360 + 360) % 360;
    const bool quarter = rotation == 90 || rotation == 270;
    // Before rotation: along = the bars' direction of reading.
    const QSizeF box = quarter ? QSizeF(r.height(), r.width()) : r.size();
    p.translate(r.center());
    p.rotate(-rotation);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (shape.two_d) {
        // The symbol fills the object's square (sharp at any size).
        const double module = std::min(box.width() / shape.width, box.height() / shape.height);
        const QPointF origin(-box.width() / 2, -box.height() / 2);
        for (const QRectF& b : shape.bars) {
            p.drawRect(QRectF(origin.x() + b.x() * module, origin.y() + b.y() * module,
                              b.width() * module, b.height() * module));
        }
        return;
    }
    const bool show_text = IsTrue(o, u"ShowText", true);
    // AutoSize (the dialect's default): the width follows the data, one
    // module per Zoom screen units, after the quiet zone; otherwise the bars
    // fill the object.
    const bool auto_size = IsTrue(o, u"AutoSize", true);
    const double width = auto_size ? shape.width * zoom : box.width();
    // A module is the width divided by the symbol's modules; without AutoSize a 68-module code in
    // 136 units gets 2-unit modules.
    const double module = width / shape.width;
    QFont font = ObjectFont(o, 1.0);
    const double text_h = show_text ? QFontMetricsF(font).height() : 0;
    const double bar_h = std::max(1.0, box.height() - text_h);
    // The quiet zone shifts the bars right only when auto-sized, since DrawnRect widened the box
    // to include it.
    const double quiet = auto_size ? QuietModules(kind) * zoom : 0;
    const QPointF origin(-box.width() / 2 + quiet, -box.height() / 2);
    for (const QRectF& b : shape.bars) {
        // The bars' vertical position and height are multiplied by bar_h, so they stay within the
        // bar area above the text.
        p.drawRect(QRectF(origin.x() + b.x() * module, origin.y() + b.y() * bar_h,
                          b.width() * module, b.height() * bar_h));
    }
    if (show_text) {
        p.setFont(font);
        p.setPen(DelphiColor(o.Attr(u"Font.Color"), Qt::black));
        p.drawText(QRectF(origin.x(), origin.y() + bar_h, width, text_h),
                   Qt::AlignHCenter | Qt::AlignTop, shape.text);
    }
}

void LabelRenderer::DrawBarcodeOnDots(QPainter& p, const XmlNode& o, const QRectF& r,
                                      double dpi) const {
    DotPlan plan;
    const QString data = Expand(o.Attr(u"Text"));
    // The object is still drawn when the code does not fit; encoding again tells a refused symbol,
    // which gets its reason, from a too-small one, which gets only a hatched box.
    if (!PlanOnDots(o, r, data, dpi, plan) || !plan.fits) {
        QString error;
        DrawUnknown(p, o, r,
                    EncodeBarcode(plan.kind, data, 2, plan.shape, error) ? QString()
                                                                         : BarcodeRefusal(o, data));
        return;
    }
    const double unit = 96.0 / dpi;  // units of one dot
    const QImage& image = plan.dots.image;
    // The image in the unrotated frame about the object's centre: linear codes
    // centred in the width they may take, bars from the top; 2D centred.
    const QPointF origin(-plan.box.width() / 2, -plan.box.height() / 2);
    // 2D symbols are centred across; linear bars start at the top so the text line follows below
    // them.
    const double across = plan.shape.two_d ? (plan.box.height() - image.height() * unit) / 2 : 0;
    const QRectF local(origin.x() + (plan.width - image.width() * unit) / 2, origin.y() + across,
                       image.width() * unit, image.height() * unit);
    // Where that lands on the paper once turned, moved onto whole dots.
    QTransform turn;
    turn.translate(r.center().x(), r.center().y());
    turn.rotate(-plan.rotation);
    const QRectF placed = turn.mapRect(local);
    // Moves the placed image so its top-left lands on a whole dot: at 0.473 units a dot, a left of
    // 10.3 units (21.78 dots) shifts to 22 dots, about +0.10 units.
    const QPointF snap(std::round(placed.left() / unit) * unit - placed.left(),
                       std::round(placed.top() / unit) * unit - placed.top());
    p.translate(snap);
    // The dots as an image, each dot four pixels across: a rasterizer at the
    // printer's resolution takes one sample within each dot (exact even when
    // the page lands a fraction of a dot off), and one that scales the page a
    // little (a PDF) averages the pixels of a dot, keeping the edges sharp.
    const int k = qint64(image.width()) * image.height() <= 4'000'000 ? 4 : 1;
    auto draw = [&](const QImage& dots, const QPointF& at) {
        p.drawImage(QRectF(at, QSizeF(dots.width() * unit, dots.height() * unit)),
                    dots.scaled(dots.size() * k, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    };
    // Smoothing is off so enlarged dots stay hard-edged squares.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (plan.rotation % 90 == 0) {
        // Quarter turns of the dots themselves: each dot stays a dot.
        draw(image.transformed(QTransform().rotate(-plan.rotation)), placed.topLeft());
    } else {
        p.save();
        p.setTransform(turn, true);
        draw(image, local.topLeft());
        p.restore();
    }
    if (plan.text_h > 0) {
        // Composed after the snap, so the text moves with the bars; it is centred under the
        // symbol, past its quiet zone.
        p.setTransform(turn, true);
        p.setFont(plan.font);
        p.setPen(DelphiColor(o.Attr(u"Font.Color"), Qt::black));
        const double bars_h = image.height() * unit;
        p.drawText(QRectF(local.left() + plan.dots.quiet * unit, local.top() + bars_h,
                          plan.dots.symbol_width * unit, plan.text_h),
                   Qt::AlignHCenter | Qt::AlignTop, plan.shape.text);
    }
}

void LabelRenderer::DrawLine(QPainter& p, const XmlNode& o, const QRectF& r) const {
    p.setPen(QPen(DelphiColor(o.Attr(u"Frame.Color"), Qt::black), o.Number(u"Frame.Width", 1)));
    // Drawn corner to corner of the rectangle, so a zero height gives a horizontal line and a zero
    // width a vertical one.
    p.drawLine(r.topLeft(), r.bottomRight());
}

void LabelRenderer::DrawShape(QPainter& p, const XmlNode& o, const QRectF& r) const {
    p.setPen(QPen(DelphiColor(o.Attr(u"Frame.Color"), Qt::black), o.Number(u"Frame.Width", 1)));
    const QColor fill = DelphiColor(o.Attr(u"Color"), Qt::transparent);
    p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    const QString shape = o.Attr(u"Shape", "skRectangle");
    if (shape == "skEllipse") {
        p.drawEllipse(r);
    } else if (shape == "skRoundRectangle") {
        // The corner radius is a quarter of the shorter side: a 40 by 20 rectangle gets radius 5.
        const double radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
    } else {
        p.drawRect(r);
    }
}

void LabelRenderer::DrawPicture(QPainter& p, const XmlNode& o, const QRectF& r) const {
    // The picture's bytes as hex; older files put a class name before them.
    QByteArray bytes = QByteArray::fromHex(o.Attr(u"Picture.PropData").toLatin1());
    for (const char* magic : {"\x89PNG", "\xFF\xD8\xFF", "BM", "GIF8"}) {
        // Only a signature found after the first byte causes trimming; the first signature in list
        // order that is found wins.
        const qsizetype at = bytes.indexOf(magic);
        if (at > 0) {
            bytes = bytes.mid(at);
            break;
        }
    }
    QImage image;
    // Data that is empty or no image Qt can read is shown as a placeholder box.
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        DrawUnknown(p, o, r);
        return;
    }
    if (IsTrue(o, u"KeepAspectRatio", true)) {
        // The image is scaled to fit inside the rectangle and centred in it.
        const QSizeF s = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), image);
    } else {
        p.drawImage(r, image);
    }
}

void LabelRenderer::DrawUnknown(QPainter& p, const XmlNode& o, const QRectF& r,
                                const QString& note) const {
    p.setPen(QPen(Qt::gray, 0.5));
    p.setBrush(QBrush(Qt::gray, Qt::BDiagPattern));
    p.drawRect(r);
    QFont font("Arial");
    // The label font is the object's height clamped to 4..12 pixels.
    font.setPixelSize(std::max(4, int(std::min(r.height(), 12.0))));
    p.setFont(font);
    p.setPen(Qt::darkGray);
    if (note.isEmpty()) {
        p.drawText(r, Qt::AlignCenter, o.Attr(u"Name", o.Name()));
        return;
    }
    // A refused barcode says why, on white, in red, turned with the object.
    const int rotation = (int(o.Number(u"Rotation", 0)) % 360 + 360) % 360;
    const bool quarter = rotation == 90 || rotation == 270;
    const QSizeF size = quarter ? QSizeF(r.height(), r.width()) : r.size();
    const QRectF box(QPointF(-size.width() / 2, -size.height() / 2), size);
    p.translate(r.center());
    p.rotate(-rotation);
    // The note's font is half the turned box's height, clamped to 4..12 pixels, so it fits inside
    // the object's frame.
    font.setPixelSize(std::max(4, int(std::min({size.height() / 2, 12.0}))));
    p.setFont(font);
    const QRectF text = QFontMetricsF(font)
                            .boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, note)
                            .adjusted(-2, -1, 2, 1);
    p.fillRect(text, Qt::white);
    p.setPen(Qt::red);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, note);
}

}  // namespace label_engine
