#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace label_engine {

class LabelTemplate;
class XmlNode;

// A variable's value by name ("SERNUM" -> "00001234"); "" for unknown names.
using VariableValues = std::function<QString(const QString& name)>;

// The rectangle an object covers when drawn, in the units of rect (the
// object's own rectangle): rect itself, except for a linear barcode whose
// width follows its data (AutoSize, the default): that is as long as the
// bars of data with their quiet zones at its zoom, along its reading
// direction from the object's top left corner (across for 0 and 180
// degrees, downwards for 90 and 270). units_per_screen_unit converts the
// file's units to rect's.
QRectF DrawnRect(const XmlNode& object, const QRectF& rect, const QString& data,
                 double units_per_screen_unit = 1);

// Why a barcode object refuses data, for the operator ("EAN-13: нужны 12
// цифр"); "" for an object that is no barcode of a known kind.
QString BarcodeRefusal(const XmlNode& object, const QString& data);

// Draws a template's page. The one renderer of the program: the preview,
// the printer and the tests all paint through it.
class LabelRenderer {
  public:
    LabelRenderer(const LabelTemplate& label, VariableValues values);

    // Paints the whole paper into paper (device units of the painter; the
    // label is scaled to it), white background first. With dpi > 0 the
    // barcodes are drawn as a printer of that many dots per inch prints them:
    // on its dots, every module a whole number of dots, the quiet zones kept
    // (text, lines and shapes stay as designed); a barcode that does not fit
    // its object there is drawn as an unknown object (BarcodesFit says why).
    // With dpi 0 barcodes are scaled to their objects as designed.
    void Render(QPainter& painter, const QRectF& paper, double dpi = 0) const;

    // True when every barcode of the label fits its object at one dot per
    // module or more on a printer of dpi dots per inch; otherwise false, and
    // error is the operator's text naming the first that does not and the
    // width it needs.
    bool BarcodesFit(double dpi, QString& error) const;

    // Text with every "[NAME]" replaced by the variable's value.
    QString Expand(const QString& text) const;

    // Auto-sized barcodes take the width of the value printed, given by
    // these values, whatever the drawing shows (the designer draws variable
    // names and frames the printed value).
    void SizeBy(VariableValues printed) { sizing_ = std::move(printed); }
    // The text a barcode's width is measured on.
    QString SizingText(const QString& text) const;

  private:
    // Each object of the page with its offset (the page area or its band).
    void ForEachObject(const std::function<void(const XmlNode&, double dx, double dy)>& f) const;
    void DrawObject(QPainter& p, const XmlNode& object, double dx, double dy, double dpi) const;
    void DrawMemo(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawBarcode(QPainter& p, const XmlNode& object, QRectF r) const;
    void DrawBarcodeOnDots(QPainter& p, const XmlNode& object, const QRectF& r, double dpi) const;
    void DrawLine(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawShape(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawPicture(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawUnknown(QPainter& p, const XmlNode& object, const QRectF& r,
                     const QString& note = {}) const;
    void DrawFrame(QPainter& p, const XmlNode& object, const QRectF& r) const;

    const LabelTemplate& label_;
    VariableValues values_;
    VariableValues sizing_;
};

}  // namespace label_engine
