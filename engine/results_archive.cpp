#include "engine/results_archive.h"

#include <sys/stat.h>

#include <cstdio>

#include "config/append_file.h"

namespace engine {

std::string ResultsArchive::Record(const base::LocalTime& when, int stand, uint32_t sn,
                                   const TEST_RESULT& result, const std::string& verdict) {
    char head[64];
    std::snprintf(head, sizeof head, "%02d.%02d.%04d;%02d.%02d.%02d;%d;%u;", when.day, when.month,
                  when.year, when.hour, when.minute, when.second, stand, sn);
    std::string line = head;
    for (int k = 0; k < 11; ++k) {
        line += result.text[static_cast<size_t>(k)] + ";";
    }
    return line + verdict + ";";
}

bool ResultsArchive::WriteArchive(const std::string& data_folder, bool passed,
                                  const std::string& verdict, int stand, uint32_t sn,
                                  const TEST_RESULT& result, const base::LocalTime& when) {
    const std::string path = data_folder + (passed ? "Ok.csv" : "Error.csv");
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
    config::TAppendFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    if (!existed && !file.WriteRecord(kHeader)) {
        return false;
    }
    return file.WriteRecord(Record(when, stand, sn, result, verdict));
}

}  // namespace engine
