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

// Prints the label as one page on a printer set up by SetUpLabelPrinter;
// the page is scaled to the paper the printer reports. False when the
// printer could not be opened.
bool PrintLabel(QPrinter& printer, const LabelRenderer& renderer);

}  // namespace label_engine
