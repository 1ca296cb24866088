#pragma once

#include <cstdint>
#include <string>

#include "base/local_time.h"
#include "engine/test_result.h"

namespace engine {

// The results archive: "Ok.csv" for passed devices, "Error.csv" for failed
// ones, in the data folder; Windows-1251, ";" after every field, CR LF. A
// new file starts with the header line. Each record is written in one piece
// and synced, so a crash never leaves half a record or loses an earlier one.
class ResultsArchive {
  public:
    static constexpr const char* kHeader =
        "Дата;Время;Стенд;S/N;Тест1;Тест2;Тест3;Тест4;Тест5;Тест6;Тест7;Тест8;Тест9;Тест10;Тест11;"
        "Результат;";

    // The record line (without CR LF): date, time, stand, S/N, tests 1-11, result.
    static std::string Record(const base::LocalTime& when, int stand, uint32_t sn,
                              const TEST_RESULT& result, const std::string& verdict);

    // Appends one record; false when the file cannot be written (nothing is
    // reported to the operator: the archive is best-effort).
    static bool WriteArchive(const std::string& data_folder, bool passed,
                             const std::string& verdict, int stand, uint32_t sn,
                             const TEST_RESULT& result, const base::LocalTime& when);
};

}  // namespace engine
