/*
 * Builds the testing settings tab as one grid. Row 0 holds the "min" and "max" headings. Each
 * entry of the table gets a row with its group, its sub-label and two number editors. A few
 * single-limit rows and two check boxes follow, and a stretch row below them closes the grid.
 */
#include "ui/settings/setup_testing_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace ui {

namespace k = config::settings;

SetupTestingPage::SetupTestingPage(QWidget* parent, config::TFastIniFile& ini)
    : SetupPage(parent, ini) {
    auto* grid = new QGridLayout(this);
    struct Row {
        const char* group;
        const char* row;
        const config::IntSetting* min;
        const config::IntSetting* max;
    };
    // Consecutive entries repeat their group text, and each row shows it again in column 0. An
    // empty sub-label, as for U220, leaves column 1 blank.
    const Row rows[] = {
        {"Датчик освещённости (Тест 2)", "БУС открыт", &k::Lev1Min, &k::Lev1Max},
        {"Датчик освещённости (Тест 2)", "БУС закрыт", &k::Lev2Min, &k::Lev2Max},
        {"Напряжение U220 (Тест 3)", "", &k::UMin, &k::UMax},
        {"Измерение тока (Тест 4)", "Без нагрузки", &k::I0Min, &k::I0Max},
        {"Измерение тока (Тест 4)", "С нагрузкой", &k::IMin, &k::IMax},
        {"Измерение U10 (MOSO) (Тест 4)", "DIMM=255", &k::Moso255Min, &k::Moso255Max},
        {"Измерение U10 (MOSO) (Тест 4)", "DIMM=128", &k::Moso128Min, &k::Moso128Max},
        {"Измерение U10 (MOSO) (Тест 4)", "DIMM=1", &k::Moso1Min, &k::Moso1Max},
        {"Измерение U10 (PHILIPS) (Тест 5)", "DIMM=128", &k::Philips128Min, &k::Philips128Max}};
    grid->addWidget(new QLabel("min", this), 0, 2);
    grid->addWidget(new QLabel("max", this), 0, 3);
    // Row 0 carries the headings, so the limit rows start at 1.
    int line = 1;
    for (const Row& r : rows) {
        grid->addWidget(new QLabel(r.group, this), line, 0);
        grid->addWidget(new QLabel(r.row, this), line, 1);
        grid->addWidget(IntEdit(*r.min), line, 2);
        grid->addWidget(IntEdit(*r.max), line, 3);
        ++line;
    }
    // These limits have no sub-label, so the label spans columns 0 and 1 (row span 1, column span
    // 2). The single editor goes under "min".
    grid->addWidget(new QLabel("Регистрация (Тест 9): Не более, с", this), line, 0, 1, 2);
    // The post-increment puts the editor on the label's row and only then moves on to the next
    // row.
    grid->addWidget(IntEdit(k::JoinTimeout), line++, 2);
    grid->addWidget(new QLabel("Приёмник (Тест 10): RSSI не менее", this), line, 0, 1, 2);
    grid->addWidget(IntEdit(k::RssiRxMin), line++, 2);
    grid->addWidget(new QLabel("Передатчик (Тест 11): RSSI не менее", this), line, 0, 1, 2);
    grid->addWidget(IntEdit(k::RssiTxMin), line++, 2);
    grid->addWidget(new QLabel("Акселерометр (Тест 12)", this), line, 0);
    grid->addWidget(Check(k::AccelTest, "Выполнять проверку"), line++, 1);
    grid->addWidget(new QLabel("GPS приёмник (Тест 13)", this), line, 0);
    grid->addWidget(Check(k::GpsTest, "Выполнять проверку"), line++, 1);
    // Stretching the row after the last one keeps every row at its natural height, packed at the
    // top.
    grid->setRowStretch(line, 1);
}

}  // namespace ui
