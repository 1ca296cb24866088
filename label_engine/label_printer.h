#pragma once

#include <QString>

class QPrinter;

namespace label_engine {

class LabelRenderer;
class LabelTemplate;

// Sets a printer up for one label: the named printer (an unknown or empty
// name leaves the default printer), the page exactly the template's paper,
// no margins. True when a printer is there to print on.
bool SetUpLabelPrinter(QPrinter& printer, const LabelTemplate& label, const QString& printer_name,
                       const QString& document_name);

// The page exactly the template's paper, portrait, no margins. Set again
// after a print dialog: the dialog puts the queue's default paper (A4) back.
void SetLabelPage(QPrinter& printer, const LabelTemplate& label);

// The title of a label's print job and PDF: the template's name and the
// serial number ("Корпус — 00001234").
QString LabelDocumentName(const QString& template_name, const QString& serial);

// Prints the label as one page on a printer set up by SetUpLabelPrinter;
// the page is scaled to the paper the printer reports, the barcodes laid on
// the dots of the queue's resolution. False when the printer could not be
// opened, or (error set, nothing sent) when a barcode does not fit its
// object at that resolution.
bool PrintLabel(QPrinter& printer, const LabelRenderer& renderer, QString& error);
bool PrintLabel(QPrinter& printer, const LabelRenderer& renderer);

// The resolution a CUPS queue prints at (its default, as set on the queue),
// in dots per inch; 0 when CUPS does not say.
int QueueDotsPerInch(const QString& printer_name);

}  // namespace label_engine
