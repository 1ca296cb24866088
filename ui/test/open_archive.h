#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace ui {

class ArchiveViewer;

// The desktop's "open this file with its program" step
// (QDesktopServices::openUrl by default); false when the desktop has none.
// Tests put in their own.
extern std::function<bool(const QUrl&)> DesktopOpenUrl;

// Opens a results archive with the desktop's program for it; where the
// desktop has none, or the file does not exist yet, in the program's own
// viewer (one per file: a second call brings it up again, read anew).
// Returns the viewer, or nullptr when the desktop took the file.
ArchiveViewer* OpenArchiveFile(QWidget* owner, const QString& path);

}  // namespace ui
