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
    void DrawUnknown(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawFrame(QPainter& p, const XmlNode& object, const QRectF& r) const;

    const LabelTemplate& label_;
    VariableValues values_;
};

}  // namespace label_engine
