#include "label_engine/label_printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <memory>

#include <cups/cups.h>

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

int QueueDotsPerInch(const QString& printer_name) {
    const QByteArray name = printer_name.toUtf8();
    const auto free_dest = [](cups_dest_t* d) { cupsFreeDests(1, d); };
    const std::unique_ptr<cups_dest_t, decltype(free_dest)> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr), free_dest);
    if (!dest) {
        return 0;
    }
    const std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info(
        cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()), &cupsFreeDestInfo);
    if (!info) {
        return 0;
    }
    // The queue's own default (lpadmin -o Resolution=...), as the scheduler
    // states it for jobs that ask for none.
    ipp_attribute_t* res =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "printer-resolution");
    if (res == nullptr || ippGetValueTag(res) != IPP_TAG_RESOLUTION) {
        return 0;
    }
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(res, 0, &y, &units);
    return units == IPP_RES_PER_CM ? int(std::lround(x * 2.54)) : x;
}

bool PrintLabel(QPrinter& printer, const LabelRenderer& renderer, QString& error) {
    int dpi = QueueDotsPerInch(printer.printerName());
    if (dpi <= 0) {
        dpi = printer.resolution();  // a printer CUPS does not know: Qt's own
    }
    // Checked before the printer is opened: a label that would not scan is
    // never sent.
    if (!renderer.BarcodesFit(dpi, error)) {
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = QString("Принтер «%1» недоступен").arg(printer.printerName());
        return false;
    }
    // The paper in device pixels unrounded: a fraction of a pixel lost over
    // the width would move the barcodes off the printer's dots.
    const QRectF inches = printer.pageLayout().fullRect(QPageLayout::Inch);
    const double px = printer.resolution();
    renderer.Render(painter, QRectF(0, 0, inches.width() * px, inches.height() * px), dpi);
    return painter.end();
}

bool PrintLabel(QPrinter& printer, const LabelRenderer& renderer) {
    QString error;
    return PrintLabel(printer, renderer, error);
}

}  // namespace label_engine
