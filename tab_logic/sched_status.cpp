/*
 * Builds the schedule status line from a worker notification. A non-negative argument reports
 * progress on a day index, shown counted from 1. A negative argument is the job's end, which
 * ReadEnd and WriteEnd turn into success with the elapsed seconds, stopped, or failure. Checksum
 * reads have an ending of their own, including the case of a device whose software has no
 * checksum.
 */
#include "tab_logic/sched_status.h"

#include <cstdio>

namespace tab_logic {

namespace {

// A code the job never gives counts as a failure, never as success.
std::string ReadEnd(int code, uint32_t seconds) {
    switch (code) {
        case -1:
            return "Чтение успешно завершено (" + std::to_string(seconds) + " c)";
        case -3:
            return "Чтение прервано ...";
        default:
            return "Ошибка чтения ...";
    }
}

std::string WriteEnd(int code, uint32_t seconds) {
    switch (code) {
        case -1:
            return "Запись успешно завершена (" + std::to_string(seconds) + " c)";
        case -3:
            return "Запись прервана ...";
        default:
            return "Ошибка записи ...";
    }
}

// Reports eight days at a time, so index 16 gives the prefix followed by "17...24".
std::string Days(const char* prefix, int first) {
    return prefix + std::to_string(first + 1) + "..." + std::to_string(first + 8);
}

}  // namespace

std::string SchedStatusText(SchedEvent event, int argument, uint32_t seconds, uint32_t checksum) {
    switch (event) {
        case SchedEvent::DayRead:
            // Index 0 reads as record number 1.
            return argument >= 0 ? "Прочитана запись номер " + std::to_string(argument + 1)
                                 : ReadEnd(argument, seconds);
        case SchedEvent::DaysRead:
            return argument >= 0 ? Days("Прочитаны записи номер ", argument)
                                 : ReadEnd(argument, seconds);
        case SchedEvent::DayWritten:
            return argument >= 0 ? "Записана запись номер " + std::to_string(argument + 1)
                                 : WriteEnd(argument, seconds);
        case SchedEvent::DaysWritten:
            return argument >= 0 ? Days("Записаны записи номер ", argument)
                                 : WriteEnd(argument, seconds);
        case SchedEvent::ChecksumRead:
            // The checksum is printed as eight upper-case hex digits; the buffer holds those eight
            // digits and the terminator.
            if (argument == -1) {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(checksum));
                return std::string("Контрольная сумма расписания: ") + hex;
            }
            if (argument == -3) {
                return "Чтение прервано ...";
            }
            if (argument == -4) {
                return "Версия ПО БУС не поддерживает CS ...";
            }
            return "Ошибка чтения ...";
    }
    // Reached only with a value outside the enumeration.
    return "";
}

}  // namespace tab_logic
