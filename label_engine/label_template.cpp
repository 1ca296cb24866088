#include "label_engine/label_template.h"

#include <QFile>
#include <QSaveFile>

#include "label_engine/label_objects.h"

namespace label_engine {

namespace {

void Line(XmlNode& parent) {
    parent.Append(XmlNode::Text("\n"));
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
    page.SetAttr("PaperWidth", "50");
    page.SetAttr("PaperHeight", "20");
    page.SetAttr("PaperSize", "256");  // custom size
    page.SetAttr("LeftMargin", "1");
    page.SetAttr("RightMargin", "1");
    page.SetAttr("TopMargin", "1");
    page.SetAttr("BottomMargin", "1");
    page.SetAttr("Orientation", "poPortrait");
    Line(page);
    XmlNode& bar = page.Append(XmlNode::Element("TfrxBarCodeView"));
    bar.SetAttr("Name", "BarCode");
    // Bars and the digits under them inside the 48 x 18 mm page area: the
    // eight digits of a serial number with their quiet zones take 39.4 mm.
    bar.SetAttr("Left", Units(1));
    bar.SetAttr("Top", Units(1));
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

LabelTemplate LabelTemplate::NewReport() {
    LabelTemplate t = BuiltIn();
    XmlNode* page = t.Page();
    if (XmlNode* bar = page->Child(u"TfrxBarCodeView")) {
        page->Remove(bar);
    }
    page->SetAttr("PaperWidth", "210");
    page->SetAttr("PaperHeight", "297");
    page->SetAttr("PaperSize", "9");  // A4
    for (const char* margin : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"}) {
        page->SetAttr(margin, "10");
    }
    return t;
}

LabelTemplate::LoadResult LabelTemplate::Load(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return LoadResult::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return LoadResult::Unreadable;
    }
    QString error;
    LabelTemplate loaded;
    if (!loaded.ParseBytes(file.readAll(), error)) {
        return LoadResult::Unreadable;
    }
    *this = std::move(loaded);
    return LoadResult::Loaded;
}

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

bool LabelTemplate::Save(const QString& path) const {
    const bool is_new = !QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(Bytes());
    if (!file.commit()) {
        return false;
    }
    if (is_new) {
        // Like every station file: owner and group (the operators), nobody else.
        QFile::setPermissions(path, QFile::permissions(path) &
                                        ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    }
    return true;
}

XmlNode* LabelTemplate::Page() const {
    return doc_.root ? doc_.root->Child(u"TfrxReportPage") : nullptr;
}

double LabelTemplate::PaperWidthMm() const {
    XmlNode* page = Page();
    const double w = page ? page->Number(u"PaperWidth", 210) : 210;
    return w > 0 ? w : 210;  // a page of no size would scale the label by infinity
}

double LabelTemplate::PaperHeightMm() const {
    XmlNode* page = Page();
    const double h = page ? page->Number(u"PaperHeight", 297) : 297;
    return h > 0 ? h : 297;
}

double LabelTemplate::MarginMm(QStringView side) const {
    XmlNode* page = Page();
    return page ? page->Number(side.toString() + "Margin", 0) : 0;
}

QString LabelTemplate::PrinterName() const {
    const QString name = doc_.root ? doc_.root->Attr(u"PrintOptions.Printer") : QString();
    return name == "По умолчанию" ? QString() : name;
}

XmlNode* LabelTemplate::Find(QStringView name) const {
    XmlNode* page = Page();
    return page ? page->FindByName(name) : nullptr;
}

void LabelTemplate::SetBarcodeTexts(const QString& serial, const QString& series) {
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
            if (!name.trimmed().isEmpty()) {
                items << name;
            }
        }
    }
    return items;
}

}  // namespace label_engine
