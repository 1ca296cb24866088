#include "ui/common/skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ui {
namespace {

QString g_current = "Ubuntu (internal)";
QString g_folder;

QPalette Ubuntu() {
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Window, QColor(242, 241, 240));
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(246, 245, 244));
    p.setColor(QPalette::Button, QColor(238, 236, 233));
    // Blue, far from the green and red of the result rows.
    p.setColor(QPalette::Highlight, QColor(25, 103, 210));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

QPalette Dark() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 55));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(0, 122, 204));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    // Disabled controls must look disabled: dim text on a flatter button.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(115, 115, 115));
    }
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(50, 50, 53));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(40, 40, 42));
    return p;
}

QPalette Classic() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(212, 208, 200));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Button, QColor(212, 208, 200));
    p.setColor(QPalette::Highlight, QColor(10, 36, 160));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

}  // namespace

void SetSkinFolder(const QString& skin_dir) {
    const QString exe_dir = QCoreApplication::applicationDirPath();
    const QString beside = exe_dir + "/Skins";
    // The package puts the skins into <prefix>/share/kalvet/Skins beside
    // <prefix>/bin; a folder the technician set (SkinDir) comes first.
    const QString installed = QDir::cleanPath(exe_dir + "/../share/kalvet/Skins");
    if (QFileInfo(beside).isDir()) {
        g_folder = beside;
    } else if (!skin_dir.isEmpty()) {
        g_folder = skin_dir;
    } else {
        g_folder = QFileInfo(installed).isDir() ? installed : QString();
    }
}

QString SkinFolder() {
    return g_folder;
}

QStringList SkinNames() {
    QStringList names = {"Ubuntu (internal)", "Dark", "Classic"};
    if (!g_folder.isEmpty()) {
        for (const QFileInfo& f :
             QDir(g_folder).entryInfoList({"*.qss"}, QDir::Files, QDir::Name)) {
            names << f.completeBaseName();
        }
    }
    return names;
}

namespace {

// Every existing control takes the palette now, shown or not yet shown: a
// control created before the skin changed (a tab not yet opened, a window
// being built) otherwise kept the colours of the skin before it, and a
// heading could stay white on the next skin's grey. Palettes a control set
// for itself (the verdict banner's green or red) are kept.
void RepaintEveryControl() {
    for (QWidget* w : QApplication::allWidgets()) {
        QEvent changed(QEvent::ApplicationPaletteChange);
        QCoreApplication::sendEvent(w, &changed);
        w->update();
    }
}

QString Apply(const QString& name) {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app != nullptr) {
        app->setStyleSheet("");
    }
    QFile sheet(g_folder + "/" + name + ".qss");
    if (!g_folder.isEmpty() && app != nullptr && sheet.open(QIODevice::ReadOnly)) {
        QApplication::setPalette(Ubuntu());
        app->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        g_current = name;
        return g_current;
    }
    if (name == "Dark") {
        QApplication::setPalette(Dark());
    } else if (name == "Classic") {
        QApplication::setPalette(Classic());
    } else {
        QApplication::setPalette(Ubuntu());
        g_current = "Ubuntu (internal)";
        return g_current;
    }
    g_current = name;
    return g_current;
}

}  // namespace

QString ApplySkin(const QString& name) {
    const QString applied = Apply(name);
    RepaintEveryControl();
    return applied;
}

QString CurrentSkin() {
    return g_current;
}

QColor SkinColor(int index) {
    const QPalette p = QApplication::palette();
    switch (index) {
        case 0:
            return p.color(QPalette::Base);
        case 1:
            return p.color(QPalette::Text);
        case 6:
            return p.color(QPalette::Button);
        case 7:
            return p.color(QPalette::ButtonText);
        case 8:
            return p.color(QPalette::Highlight);
        case 9:
            return p.color(QPalette::HighlightedText);
        default:
            return p.color(QPalette::Window);
    }
}

}  // namespace ui
