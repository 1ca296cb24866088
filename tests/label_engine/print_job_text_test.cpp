#include <gtest/gtest.h>

#include "label_engine/print_job_watch.h"

namespace {

// The words the banner uses for a printer's reasons; the suffix CUPS adds
// for the severity does not change them, and an unknown reason is named.
TEST(PrinterReasonTextTest, CommonReasonsInTheOperatorsWords) {
    const struct {
        const char* keyword;
        const char* text;
    } cases[] = {
        {"media-empty", "нет бумаги"},
        {"media-empty-error", "нет бумаги"},
        {"media-needed-warning", "нет бумаги"},
        {"paused", "принтер приостановлен"},
        {"offline-report", "нет связи с принтером"},
        {"connecting-to-device", "нет связи с принтером"},
        {"media-jam-error", "замятие бумаги"},
        {"cover-open", "открыта крышка"},
        {"marker-supply-empty-error", "нет красящей ленты"},
        {"spool-area-full", "spool-area-full"},
        {"interpreter-resource-unavailable-error", "interpreter-resource-unavailable"},
        {"-error", "-error"},  // nothing before the suffix: kept as it stands
    };
    for (const auto& c : cases) {
        EXPECT_EQ(label_engine::PrinterReasonText(c.keyword), c.text) << c.keyword;
    }
}

}  // namespace
