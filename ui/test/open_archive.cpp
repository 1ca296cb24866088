#include "ui/test/open_archive.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QWidget>

#include "ui/test/archive_viewer.h"

namespace ui {

std::function<bool(const QUrl&)> DesktopOpenUrl = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

ArchiveViewer* OpenArchiveFile(QWidget* owner, const QString& path) {
    // A file not written yet goes straight to the viewer, which says so:
    // the desktop would only show an error of its own, or nothing.
    if (QFileInfo::exists(path) && DesktopOpenUrl && DesktopOpenUrl(QUrl::fromLocalFile(path))) {
        return nullptr;
    }
    ArchiveViewer* viewer = nullptr;
    if (owner != nullptr) {
        for (ArchiveViewer* open : owner->findChildren<ArchiveViewer*>()) {
            if (open->Path() == path) {
                viewer = open;
                viewer->Reload();
            }
        }
    }
    if (viewer == nullptr) {
        viewer = new ArchiveViewer(owner, path);  // the owner's child; deleted on close
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

}  // namespace ui
