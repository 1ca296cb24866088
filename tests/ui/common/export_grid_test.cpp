/*
 * Checks the grid export and the gradient helper. WriteGridExport writes rows of cells to a file,
 * separated by semicolons when its flag is true and by tabs otherwise, with each row ending in CR
 * LF. It returns false when the file cannot be written. DrawGradient fills a rectangle row by row
 * from a colour.
 */
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "config/temp_dir.h"
#include "ui/common/export_grid.h"

class ExportGridTest : public QObject {
    Q_OBJECT

  private slots:
    void WholeScheduleGrid() {
        testing_support::TempDir dir;
        // 367 rows of 12 cells give 367 line ends and 11 separators per row.
        std::vector<std::vector<std::string>> cells(367, std::vector<std::string>(12, "x"));
        QVERIFY(ui::WriteGridExport(dir.File("s.csv"), cells, true));
        const std::string text = testing_support::ReadBytes(dir.File("s.csv"));
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 367L);
        QCOMPARE(std::count(text.begin(), text.end(), ';'), 367L * 11);
        QCOMPARE(text.substr(0, 25), std::string("x;x;x;x;x;x;x;x;x;x;x;x\r\n"));
    }

    void CellsAsTheyStand() {
        testing_support::TempDir dir;
        const std::vector<std::vector<std::string>> cells = {
            {"1.5", "1.2.3", "12.", "a;b", "День"}};
        QVERIFY(ui::WriteGridExport(dir.File("c.csv"), cells, true));
        // "1.5" and "1.2.3" gain a comma for their first dot, while "12." keeps its dot. A
        // semicolon inside a cell is not quoted, and the Cyrillic cell is written one byte per
        // letter.
        QCOMPARE(testing_support::ReadBytes(dir.File("c.csv")),
                 std::string("1,5;1,2.3;12.;a;b;\xC4\xE5\xED\xFC\r\n"));
        QVERIFY(ui::WriteGridExport(dir.File("t.txt"), cells, false));
        QCOMPARE(testing_support::ReadBytes(dir.File("t.txt")),
                 std::string("1,5\t1,2.3\t12.\ta;b\t\xC4\xE5\xED\xFC\r\n"));
        QVERIFY(!ui::WriteGridExport(dir.File("missing/x.csv"), cells, true));
    }

    void GradientDarkensRowByRow() {
        QImage image(4, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // Each row is 3 darker in every channel than the row above, floored at 0. Row 4 is 200 -
        // 12 = 188, and 10 - 12 clamps to 0.
        ui::DrawGradient(p, QRect(0, 0, 4, 100), QColor(200, 10, 100));
        p.end();
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(200, 10, 100));
        QCOMPARE(QColor(image.pixel(3, 1)), QColor(197, 7, 97));
        QCOMPARE(QColor(image.pixel(0, 4)), QColor(188, 0, 88));
        QCOMPARE(QColor(image.pixel(0, 99)), QColor(0, 0, 0));
    }
};

QTEST_MAIN(ExportGridTest)
#include "export_grid_test.moc"
