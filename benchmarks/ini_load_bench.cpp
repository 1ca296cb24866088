// Load time of large INI files: Reports.ini with 60,000 label entries and a
// Kalvet.ini with 60,000 sections, read the way the program reads them
// (every section looked up by name after the load). "Linear search" repeats
// the lookups with a scan of the sections in file order, as the store found
// them before it indexed the names: the figure the indexed store replaces.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "config/fast_ini_file.h"
#include "labels/label_report_list.h"

namespace {

constexpr int kSections = 60000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Section(int n) {
    return "REP" + std::to_string(n);
}

// The lookups as a scan in file order (what FindSection did before).
const config::TIniSection* ScanFor(const config::TFastIniFile& ini, const std::string& name) {
    for (size_t i = 0; i < ini.SectionCount(); ++i) {
        if (config::NamesEqual(ini.SectionAt(i)->Name(), name)) {
            return ini.SectionAt(i);
        }
    }
    return nullptr;
}

}  // namespace

int main() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kalvet-ini-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Each entry names a template of its own, as on a station.
    const auto label = [&dir](int n) {
        return (dir / ("label" + std::to_string(n) + ".fr3")).string();
    };
    for (int n = 0; n < kSections; ++n) {
        std::ofstream(label(n)) << "<x/>";
    }
    const std::string reports = (dir / "Reports.ini").string();
    {
        std::ofstream out(reports, std::ios::binary);
        for (int n = 0; n < kSections; ++n) {
            out << "[" << Section(n) << "]\r\nFN=" << label(n) << "\r\nPRN=Printer " << n << "\r\n";
        }
    }

    auto t0 = std::chrono::steady_clock::now();
    config::TFastIniFile ini(reports);
    int found = 0;
    for (int n = 0; ini.SectionExists(Section(n)); ++n) {
        found += ini.ReadString(Section(n), "FN", "").empty() ? 0 : 1;
    }
    std::printf("%d sections: load and read by name (index)   %8.3f s (%d found)\n", kSections,
                Seconds(t0), found);

    // One scan per section where the program makes three: a lower bound.
    t0 = std::chrono::steady_clock::now();
    int scanned = 0;
    for (int n = 0; n < kSections; ++n) {
        scanned += ScanFor(ini, Section(n)) != nullptr ? 1 : 0;
    }
    std::printf("%d sections: read by name (linear search)    %8.3f s (%d found)\n", kSections,
                Seconds(t0), scanned);

    t0 = std::chrono::steady_clock::now();
    labels::LabelReportList.LoadFromFile(reports);
    std::printf("%d sections: Reports.ini label list load      %8.3f s (%d entries)\n", kSections,
                Seconds(t0), labels::LabelReportList.Count());
    t0 = std::chrono::steady_clock::now();
    labels::LabelReportList.SaveToFile(reports);
    std::printf("%d sections: Reports.ini label list save      %8.3f s\n", kSections, Seconds(t0));

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
