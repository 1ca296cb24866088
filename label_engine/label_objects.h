#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "label_engine/xml_node.h"

namespace label_engine {

// What the designer's tool bar adds.
enum class NewObjectKind { Text, Barcode, QrCode, Line, Rectangle };

// The name prefix of a new object of that kind ("Memo", "BarCodeObj", ...).
QString NamePrefix(NewObjectKind kind);
// The name prefix for an object element already in a file.
QString NamePrefix(const XmlNode& object);

// A new object at (left, top) mm of the page area, with the designer's
// defaults (text: Arial 13 px; texts and codes hold "[SERNUM]").
std::unique_ptr<XmlNode> NewObject(NewObjectKind kind, const QString& name, double left_mm,
                                   double top_mm);

// A picture object holding a PNG or JPEG file's bytes, sized to the image at
// its own resolution and no larger than max_width x max_height mm (aspect
// kept); null when the bytes are neither.
std::unique_ptr<XmlNode> NewPicture(const QByteArray& image, const QString& name, double left_mm,
                                    double top_mm, double max_width_mm, double max_height_mm);

// Millimetres and the file's screen units (96 per inch).
QString Units(double mm);
double Mm(const XmlNode& object, QStringView attribute);

}  // namespace label_engine
