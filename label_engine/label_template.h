#pragma once

#include <QString>
#include <QStringList>

#include "label_engine/xml_node.h"

namespace label_engine {

// Screen units of the template files: 96 per inch.
inline constexpr double kUnitsPerMm = 96.0 / 25.4;
// The largest paper (and object) a template may hold: beyond any label roll,
// below sizes that would stall drawing or send an empty page.
inline constexpr double kMaxPaperMm = 2000;

// Refuses numbers of the page and its objects that nothing could draw or
// print (infinite, not a number, or beyond their bounds: a paper of 1e9 mm,
// an object a kilometre wide, a zoom of 1e6). error names the attribute and
// its element. Checked on every template loaded from a file and every paste.
bool CheckTemplateNumbers(const XmlNode& element, QString& error);

// A label template: the XML of a ".fr3" file in the common report dialect
// (root TfrxReport, its Variables, one TfrxReportPage with the objects), held
// as read so that what this engine does not know is written back unchanged.
class LabelTemplate {
  public:
    // The built-in design: 50 x 20 mm, margins 1 mm, one Code 39 barcode
    // "BarCode", the variables NSER SERNUM PO YEAR MONTH DATE in " Стенд".
    static LabelTemplate BuiltIn();
    // A new report made in the designer: A4 portrait, margins 10 mm, no
    // objects, the same variables.
    static LabelTemplate NewReport();

    enum class LoadResult { Loaded, Missing, Unreadable };
    // Replaces the template with the file's; on failure it stays as it was
    // and error (when given) says why (a refused file by its path). Only a regular file
    // is read (a link, FIFO or device is refused without waiting), its XML
    // without entity declarations and its numbers within bounds.
    LoadResult Load(const QString& path, QString* error = nullptr);
    // Writes through a temporary file renamed over the target; a link or
    // anything but a regular file at the path is refused (error says so).
    bool Save(const QString& path, QString* error = nullptr) const;
    bool ParseBytes(const QByteArray& bytes, QString& error);
    QByteArray Bytes() const { return WriteXml(doc_); }

    // The page (null when the file has none).
    XmlNode* Page() const;
    double PaperWidthMm() const;
    double PaperHeightMm() const;
    double MarginMm(QStringView side) const;  // "Left", "Top", "Right", "Bottom"
    // The printer named in the print options ("" or "По умолчанию": default).
    QString PrinterName() const;
    // An object on the page by its Name attribute, or null.
    XmlNode* Find(QStringView name) const;
    // The barcode texts of a label about to be shown or printed: "BarCode" and
    // "BarCode1" ... "BarCode4" get the serial number, "BarCodeNSer" the
    // series; objects not there are skipped.
    void SetBarcodeTexts(const QString& serial, const QString& series);
    // Names of the variables (categories, written with a leading blank, left out).
    QStringList VariableNames() const;
    // The variables list as written: categories with their leading blank.
    QStringList VariableItems() const;
    // The Value attribute of a variable of the list ("" when none), as
    // written: SNFORMAT keeps the serial number's format there.
    QString VariableValue(QStringView name) const;

  private:
    XmlDocument doc_;
};

}  // namespace label_engine
