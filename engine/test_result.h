#pragma once

#include <array>
#include <string>

namespace engine {

inline constexpr int kStepCount = 13;

// Names of the steps as the result grid shows them.
inline constexpr const char* kStepNames[kStepCount] = {
    "Проверка платы БУС",
    "Проверка датчика освещнности",
    "Проверка измерения напряжения ~230 В",
    "Проверка измерителя тока и реле",
    "Проверка управляющего напряжения 10 В",
    "Проверка режима PHILIPS",
    "Получение серийного номера",
    "Запись серийного номера",
    "Регистрация в сети LoRaWan",
    "Проверка приёмника LoRa",
    "Проверка передатчика LoRa",
    "Проверка акселерометра",
    "Проверка GPS приёмника",
};

// Who a failed step blames. A test unit that stops answering (time-out,
// lost or broken link, port gone) leaves the device untested: that is the
// station's fault, not the device's.
enum class FailureKind { Device, TestUnit };

// The value texts of one run, one per step; a step writes its text only
// when it passes.
struct TEST_RESULT {
    std::array<std::string, kStepCount> text;

    void Clear() {
        for (std::string& t : text) {
            t.clear();
        }
    }
};

}  // namespace engine
