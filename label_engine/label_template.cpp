/*
 * Builds, loads, checks and saves label templates held as an XML tree, and reads page sizes,
 * printer, objects and variables out of it. BuiltIn assembles the default label node by node, and
 * NewReport derives the blank A4 report from it. Load reads a file, parses it with ParseBytes and
 * runs CheckTemplateNumbers on the page before anything replaces the held document. The accessors
 * start from Page() or the root's Variables element and fall back to fixed values when either is
 * absent.
 */
#include "label_engine/label_template.h"

#include <cmath>

#include "label_engine/label_objects.h"
#include "labels/template_file.h"

namespace label_engine {

namespace {

// Adds a newline text node so the written file puts each element on its own line; as a non-element
// it is skipped by CheckTemplateNumbers.
void Line(XmlNode& parent) {
    parent.Append(XmlNode::Text("\n"));
}

struct NumberBound {
    const char16_t* attribute;
    double low;
    double high;
};

// What the renderer, the designer and the printer take as numbers. Paper and
// margins in mm; positions, sizes and pen widths in the file's units; a font
// height in pixels. Lines may run up or left, so sizes may be negative.
const NumberBound kPageBounds[] = {
    {u"PaperWidth", 0, kMaxPaperMm},
    {u"PaperHeight", 0, kMaxPaperMm},
    {u"LeftMargin", -kMaxPaperMm, kMaxPaperMm},
    {u"RightMargin", -kMaxPaperMm, kMaxPaperMm},
    {u"TopMargin", -kMaxPaperMm, kMaxPaperMm},
    {u"BottomMargin", -kMaxPaperMm, kMaxPaperMm},
};
// The object bound in file units: 2000 mm times 96/25.4 units per mm, about 7559 units.
constexpr double kMaxUnits = kMaxPaperMm * kUnitsPerMm;
const NumberBound kObjectBounds[] = {
    {u"Left", -kMaxUnits, kMaxUnits},
    {u"Top", -kMaxUnits, kMaxUnits},
    {u"Width", -kMaxUnits, kMaxUnits},
    {u"Height", -kMaxUnits, kMaxUnits},
    {u"Font.Height", -1000, 1000},
    {u"Font.Style", 0, 255},
    {u"Frame.Width", 0, 1000},
    {u"Rotation", -3600, 3600},
    {u"Zoom", 0, 100},
    {u"WideBarRatio", 0, 100},
};

// Checks only the listed attributes the element has, in table order, and stops at the first one
// out of range, so error names only that one. Example: Zoom="250" parses and is above 100, so it
// fails; Zoom="abc" does not parse and passes.
template <size_t N>
bool CheckBounds(const XmlNode& e, const NumberBound (&bounds)[N], QString& error) {
    for (const NumberBound& b : bounds) {
        const QStringView attribute(b.attribute);
        if (!e.Has(attribute)) {
            continue;
        }
        const QString text = e.Attr(attribute);
        bool ok = false;
        const double v = text.toDouble(&ok);
        // Not a number at all reads as the default; an overflow ("1e400") is
        // infinite and refused like "inf" and "nan".
        if ((ok && std::isfinite(v) && v >= b.low && v <= b.high) || (!ok && !std::isinf(v))) {
            continue;
        }
        // Names the element by its Name attribute, or by its tag when it has none, and shows at
        // most 40 characters of the value.
        const QString name = e.Attr(u"Name");
        error = QString("недопустимое значение %1=\"%2\" у %3 (допустимо от %4 до %5)")
                    .arg(attribute.toString(), text.left(40), name.isEmpty() ? e.Name() : name)
                    .arg(b.low)
                    .arg(b.high);
        return false;
    }
    return true;
}

}  // namespace

LabelTemplate LabelTemplate::BuiltIn() {
    LabelTemplate t;
    t.doc_.declaration = "version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"";
    auto root = XmlNode::Element("TfrxReport");
    root->SetAttr("Version", "6.0");
    root->SetAttr("DotMatrixReport", "False");
    root->SetAttr("PreviewOptions.Buttons", "4095");
    root->SetAttr("PreviewOptions.Zoom", "1");
    root->SetAttr("PrintOptions.Printer", "По умолчанию");
    root->SetAttr("PrintOptions.PrintOnSheet", "0");
    root->SetAttr("ScriptLanguage", "PascalScript");
    root->SetAttr("ScriptText.Text", "begin\r\n\r\nend.");
    Line(*root);
    XmlNode& vars = root->Append(XmlNode::Element("Variables"));
    Line(vars);
    // Names starting with a blank are categories: they get no Value attribute, and VariableNames
    // leaves them out while VariableItems keeps them.
    for (const char* name : {" Стенд", "NSER", "SERNUM", "PO", "YEAR", "MONTH", "DATE"}) {
        XmlNode& item = vars.Append(XmlNode::Element("item"));
        item.SetAttr("Name", name);
        if (name[0] != ' ') {
            item.SetAttr("Value", "");
        }
        Line(vars);
    }
    Line(*root);
    XmlNode& page = root->Append(XmlNode::Element("TfrxReportPage"));
    page.SetAttr("Name", "Page1");
    // Wider than high: landscape, said before the sizes it belongs to.
    page.SetAttr("Orientation", "poLandscape");
    page.SetAttr("PaperWidth", "50");
    page.SetAttr("PaperHeight", "20");
    page.SetAttr("PaperSize", "256");  // custom size
    page.SetAttr("LeftMargin", "1");
    page.SetAttr("RightMargin", "1");
    page.SetAttr("TopMargin", "1");
    page.SetAttr("BottomMargin", "1");
    Line(page);
    XmlNode& bar = page.Append(XmlNode::Element("TfrxBarCodeView"));
    bar.SetAttr("Name", "BarCode");
    // Bars and the digits under them inside the 48 x 18 mm page area: the
    // eight digits of a serial number with their quiet zones take 39.4 mm.
    bar.SetAttr("Left", Units(1));
    bar.SetAttr("Top", Units(1));
    // Only a placeholder: DrawnRect measures an auto-sized linear barcode from its data.
    bar.SetAttr("Width", Units(1));  // follows from the data (AutoSize)
    bar.SetAttr("Height", Units(16));
    bar.SetAttr("BarType", "bcCode39");
    bar.SetAttr("Expression", "");
    bar.SetAttr("Font.Charset", "1");
    bar.SetAttr("Font.Color", "0");
    bar.SetAttr("Font.Height", "-12");
    bar.SetAttr("Font.Name", "Arial");
    bar.SetAttr("Font.Style", "0");
    bar.SetAttr("Frame.Typ", "0");
    bar.SetAttr("Rotation", "0");
    bar.SetAttr("ShowText", "True");
    bar.SetAttr("Text", "12345678");  // as long as a serial number
    bar.SetAttr("WideBarRatio", "2");
    bar.SetAttr("Zoom", "1");
    Line(page);
    Line(*root);
    t.doc_.root = std::move(root);
    return t;
}

// Starts from BuiltIn so the root options and variables stay the same. Page() is not null here
// because BuiltIn adds a page, and the one TfrxBarCodeView it adds is removed.
LabelTemplate LabelTemplate::NewReport() {
    LabelTemplate t = BuiltIn();
    XmlNode* page = t.Page();
    if (XmlNode* bar = page->Child(u"TfrxBarCodeView")) {
        page->Remove(bar);
    }
    page->SetAttr("PaperWidth", "210");
    page->SetAttr("PaperHeight", "297");
    page->SetAttr("PaperSize", "9");  // A4
    page->SetAttr("Orientation", "poPortrait");
    for (const char* margin : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"}) {
        page->SetAttr(margin, "10");
    }
    return t;
}

// Walks the tree depth first and stops at the first failure, so error describes the earliest
// offending element. TfrxReportPage is held to the page bounds, and every other element, nested
// ones included, to the object bounds.
bool CheckTemplateNumbers(const XmlNode& element, QString& error) {
    if (!element.IsElement()) {
        return true;
    }
    const bool page = element.Name() == "TfrxReportPage";
    if (!(page ? CheckBounds(element, kPageBounds, error)
               : CheckBounds(element, kObjectBounds, error))) {
        return false;
    }
    for (const auto& child : element.Children()) {
        if (!CheckTemplateNumbers(*child, error)) {
            return false;
        }
    }
    return true;
}

// Reads into a separate template and assigns it to *this only when the read, parse and number
// check all succeed. A missing file gives Missing; any other fault gives Unreadable. A file with
// no page skips the number check.
LabelTemplate::LoadResult LabelTemplate::Load(const QString& path, QString* error) {
    std::string bytes;
    int code = 0;
    const std::string file = path.toStdString();
    const labels::TemplateFileFault fault = labels::ReadTemplateFile(file, bytes, code);
    if (fault != labels::TemplateFileFault::None) {
        if (error != nullptr) {
            *error = QString::fromStdString(labels::TemplateFileFaultText(fault, file, code));
        }
        return fault == labels::TemplateFileFault::Missing ? LoadResult::Missing
                                                           : LoadResult::Unreadable;
    }
    QString why;
    LabelTemplate loaded;
    if (!loaded.ParseBytes(QByteArray::fromStdString(bytes), why) ||
        (loaded.Page() != nullptr && !CheckTemplateNumbers(*loaded.Page(), why))) {
        if (error != nullptr) {
            *error = why;
        }
        return LoadResult::Unreadable;
    }
    *this = std::move(loaded);
    return LoadResult::Loaded;
}

// doc_ is replaced only when the XML parses and its root is TfrxReport, so a failed parse keeps
// the previous template.
bool LabelTemplate::ParseBytes(const QByteArray& bytes, QString& error) {
    XmlDocument doc;
    if (!ParseXml(bytes, doc, error)) {
        return false;
    }
    if (doc.root->Name() != "TfrxReport") {
        error = "the root element is not TfrxReport";
        return false;
    }
    doc_ = std::move(doc);
    return true;
}

bool LabelTemplate::Save(const QString& path, QString* error) const {
    // A new file, like every station file: owner and group (the operators).
    const QByteArray bytes = Bytes();
    int code = 0;
    const std::string file = path.toStdString();
    const labels::TemplateFileFault fault = labels::WriteTemplateFile(
        file, std::string_view(bytes.constData(), size_t(bytes.size())), code);
    if (fault != labels::TemplateFileFault::None && error != nullptr) {
        *error = QString::fromStdString(labels::TemplateFileFaultText(fault, file, code));
    }
    // True only when the write reports no fault; error is filled only on failure and only when
    // given.
    return fault == labels::TemplateFileFault::None;
}

XmlNode* LabelTemplate::Page() const {
    return doc_.root ? doc_.root->Child(u"TfrxReportPage") : nullptr;
}

double LabelTemplate::PaperWidthMm() const {
    XmlNode* page = Page();
    const double w = page ? page->Number(u"PaperWidth", 210) : 210;
    // Any value of zero or less falls back too: PaperWidth="0" gives 210.
    return w > 0 ? w : 210;  // a page of no size would scale the label by infinity
}

double LabelTemplate::PaperHeightMm() const {
    XmlNode* page = Page();
    const double h = page ? page->Number(u"PaperHeight", 297) : 297;
    return h > 0 ? h : 297;
}

double LabelTemplate::MarginMm(QStringView side) const {
    XmlNode* page = Page();
    // "Left" reads LeftMargin. Unlike paper sizes, negative values come back as written.
    return page ? page->Number(side.toString() + "Margin", 0) : 0;
}

QString LabelTemplate::PrinterName() const {
    const QString name = doc_.root ? doc_.root->Attr(u"PrintOptions.Printer") : QString();
    // The dialect's default-printer name maps to "", so callers test only for empty.
    return name == "По умолчанию" ? QString() : name;
}

XmlNode* LabelTemplate::Find(QStringView name) const {
    XmlNode* page = Page();
    return page ? page->FindByName(name) : nullptr;
}

void LabelTemplate::SetBarcodeTexts(const QString& serial, const QString& series) {
    // Each name is looked up on its own, so a template may carry any subset of them.
    for (const QString name : {"BarCode", "BarCode1", "BarCode2", "BarCode3", "BarCode4"}) {
        if (XmlNode* o = Find(name)) {
            o->SetAttr("Text", serial);
        }
    }
    if (XmlNode* o = Find(u"BarCodeNSer")) {
        o->SetAttr("Text", series);
    }
}

QStringList LabelTemplate::VariableNames() const {
    QStringList names;
    for (const QString& item : VariableItems()) {
        if (!item.startsWith(' ')) {
            names << item;
        }
    }
    return names;
}

QStringList LabelTemplate::VariableItems() const {
    QStringList items;
    XmlNode* vars = doc_.root ? doc_.root->Child(u"Variables") : nullptr;
    if (vars != nullptr) {
        for (const auto& item : vars->Children()) {
            const QString name = item->IsElement() ? item->Attr(u"Name") : QString();
            // Names that are blank after trimming are skipped, but a category's leading blank is
            // kept.
            if (!name.trimmed().isEmpty()) {
                items << name;
            }
        }
    }
    return items;
}

QString LabelTemplate::VariableValue(QStringView name) const {
    XmlNode* vars = doc_.root ? doc_.root->Child(u"Variables") : nullptr;
    if (vars != nullptr) {
        for (const auto& item : vars->Children()) {
            // Matches the name exactly, so a category is found only with its leading blank. The
            // first match wins.
            if (item->IsElement() && item->Attr(u"Name") == name) {
                return item->Attr(u"Value");
            }
        }
    }
    return {};
}

}  // namespace label_engine
