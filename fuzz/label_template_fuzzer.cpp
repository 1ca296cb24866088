// Feeds arbitrary bytes to the label template reader and to the designer's
// paste (the clipboard may hold anything under the designer's type). What
// is read is written and read back to the same bytes; it draws without
// crashing; a paste keeps every object name unique.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "label_engine/label_editor.h"
#include "label_engine/label_renderer.h"
#include "label_engine/label_template.h"

// The system's font library keeps its caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);  // fonts for the texts drawn
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace label_engine;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    LabelTemplate label;
    QString error;
    if (label.ParseBytes(bytes, error)) {
        if (label.Page() != nullptr) {
            CheckTemplateNumbers(*label.Page(), error);  // the load-time bounds
        }
        const QByteArray written = label.Bytes();
        LabelTemplate again;
        if (!again.ParseBytes(written, error) || again.Bytes() != written) {
            std::fprintf(stderr, "written bytes do not read back: %s\n%s\n%s\n", qPrintable(error),
                         written.constData(), again.Bytes().constData());
            std::abort();
        }
        QImage image(64, 32, QImage::Format_RGB32);
        QPainter painter(&image);
        const LabelRenderer renderer(label, [](const QString& name) { return name; });
        renderer.Render(painter, QRectF(0, 0, 64, 32));
        renderer.Render(painter, QRectF(0, 0, 64, 32), 203);  // on a printer's dots
        QString too_wide;
        renderer.BarcodesFit(203, too_wide);
    }
    LabelEditor editor(LabelTemplate::BuiltIn());
    QStringList pasted;
    if (editor.Paste(bytes, 1, 1, &pasted)) {
        const QStringList names = editor.ObjectNames();
        if (QSet<QString>(names.begin(), names.end()).size() != names.size()) {
            std::fprintf(stderr, "names twice: %s\n", qPrintable(names.join(',')));
            std::abort();
        }
        editor.Stack().undo();
        if (editor.Template().Bytes() != LabelTemplate::BuiltIn().Bytes()) {
            std::fprintf(stderr, "undo of a paste left:\n%s\n",
                         editor.Template().Bytes().constData());
            std::abort();
        }
    }
    return 0;
}
