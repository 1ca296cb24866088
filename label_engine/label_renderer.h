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
    // label is scaled to it), white background first.
    void Render(QPainter& painter, const QRectF& paper) const;

    // Text with every "[NAME]" replaced by the variable's value.
    QString Expand(const QString& text) const;

  private:
    void DrawObject(QPainter& p, const XmlNode& object, double dx, double dy) const;
    void DrawMemo(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawBarcode(QPainter& p, const XmlNode& object, QRectF r) const;
    void DrawLine(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawShape(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawPicture(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawUnknown(QPainter& p, const XmlNode& object, const QRectF& r) const;
    void DrawFrame(QPainter& p, const XmlNode& object, const QRectF& r) const;

    const LabelTemplate& label_;
    VariableValues values_;
};

}  // namespace label_engine
