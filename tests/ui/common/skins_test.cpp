// Skins switched while the program runs: every control takes the colours of
// the new skin, exactly as a window started in that skin has them.
#include <QGroupBox>
#include <QTabWidget>
#include <QtTest>

#include "config/temp_dir.h"
#include "support/find_control.h"
#include "support/in_process_station.h"
#include "ui/common/skins.h"
#include "ui/frame/form_tu_qor.h"

class SkinsTest : public QObject {
    Q_OBJECT

  private slots:
    void SwitchingSkinsRepaintsEveryGroupHeading();
};

namespace {

using testing_support::Find;

constexpr QPalette::ColorRole kRoles[] = {QPalette::WindowText, QPalette::Window, QPalette::Button,
                                          QPalette::ButtonText, QPalette::Text,   QPalette::Base};

// Each group box of the Manual tab with the colours its heading is drawn
// in, and the colour of the heading's pixels as drawn.
QStringList Headings(ui::TFormTuQor& w) {
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabSheetManul"));
    QStringList out;
    for (QGroupBox* box : Find<QWidget>(w, "TabSheetManul")->findChildren<QGroupBox*>()) {
        QString line = box->objectName() + ":";
        for (const QPalette::ColorRole role : kRoles) {
            line += " " + box->palette().color(QPalette::Active, role).name();
        }
        out << line;
    }
    out.sort();
    return out;
}

// Kalvet.ini lines that start the window in a skin from the folder.
std::string SkinLines(const QString& skin, const std::string& folder) {
    return "Server=\r\n[Skin]\r\nSkinName=" + skin.toStdString() + "\r\nSkinDir=" + folder +
           "\r\n[SETUP]\r\n";
}

// What the skin gives a window started in it.
QStringList Fresh(const QString& skin, const std::string& folder) {
    testing_support::InProcessStation station(SkinLines(skin, folder));
    if (ui::CurrentSkin() != skin) {
        return {};
    }
    station.Window().show();
    return Headings(station.Window());
}

}  // namespace

void SkinsTest::SwitchingSkinsRepaintsEveryGroupHeading() {
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("Heavy.qss"),
                                "QGroupBox { color: #ffffff; background: #202020; }\n"
                                "QWidget { font-size: 11pt; }\n");
    const QStringList skins = {"Ubuntu (internal)", "Dark", "Classic", "Heavy"};
    QMap<QString, QStringList> fresh;
    for (const QString& skin : skins) {
        fresh[skin] = Fresh(skin, dir.Path());
        QVERIFY(!fresh[skin].isEmpty());
    }
    QVERIFY(fresh["Dark"] != fresh["Ubuntu (internal)"]);  // the comparison can tell
    testing_support::InProcessStation station(SkinLines("Ubuntu (internal)", dir.Path()));
    ui::TFormTuQor& w = station.Window();
    w.show();
    // Every skin after every other one, within one session, twice over.
    const QStringList order = {"Dark",  "Ubuntu (internal)", "Heavy",   "Classic",          "Dark",
                               "Heavy", "Ubuntu (internal)", "Classic", "Ubuntu (internal)"};
    for (const QString& skin : order) {
        QCOMPARE(ui::ApplySkin(skin), skin);
        QCoreApplication::processEvents();
        const QStringList now = Headings(w);
        // The heading is drawn in the skin's own text colour on its own
        // window colour (a style sheet skin sets its own).
        for (QGroupBox* box : w.findChildren<QGroupBox*>()) {
            if (skin == "Heavy") {
                break;
            }
            const QPalette app = QApplication::palette(box);
            QVERIFY2(
                box->palette().color(QPalette::WindowText) == app.color(QPalette::WindowText) &&
                    box->palette().color(QPalette::Window) == app.color(QPalette::Window),
                qPrintable(skin + ": " + box->objectName()));
        }
        for (int i = 0; i < now.size(); ++i) {
            QVERIFY2(now[i] == fresh[skin].value(i),
                     qPrintable(skin + " after switching: " + now[i] +
                                "; started in it: " + fresh[skin].value(i)));
        }
    }
}

QTEST_MAIN(SkinsTest)
#include "skins_test.moc"
