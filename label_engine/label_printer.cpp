#include "label_engine/label_printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "label_engine/label_renderer.h"
#include "label_engine/label_template.h"

namespace label_engine {

bool SetUpLabelPrinter(QPrinter& printer, const LabelTemplate& label, const QString& printer_name,
                       const QString& document_name) {
    QPrinterInfo info =
        printer_name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(printer_name);
    if (info.isNull()) {
        info = QPrinterInfo::defaultPrinter();  // an unknown name: the default, no message
    }
    if (!info.isNull()) {
        printer.setPrinterName(info.printerName());
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setDocName(document_name);
    SetLabelPage(printer, label);
    return printer.isValid() && !printer.printerName().isEmpty();
}

void SetLabelPage(QPrinter& printer, const LabelTemplate& label) {
    printer.setFullPage(true);
    const double w = label.PaperWidthMm();
    const double h = label.PaperHeightMm();
    // The page exactly as the template's paper, portrait: a 50 x 20 label is
    // sent as a page 50 wide and 20 high, never turned.
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString("%1x%2mm").arg(w).arg(h),
                         QPageSize::ExactMatch);
    const QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                             QPageLayout::Millimeter);
    printer.setPageLayout(layout);
}

QString LabelDocumentName(const QString& template_name, const QString& serial) {
    return serial.isEmpty() ? template_name : template_name + " — " + serial;
}

bool PrintLabel(QPrinter& printer, const LabelRenderer& renderer) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    renderer.Render(painter, QRectF(0, 0, paper.width(), paper.height()));
    return painter.end();
}

}  // namespace label_engine
