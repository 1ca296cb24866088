/*
 * Maps an errno value to short text for the operator. Related codes share one message, and any
 * code not listed falls back to the system's strerror text.
 */
#include "config/file_error_text.h"

#include <errno.h>

#include <cstring>

namespace config {

std::string FileErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "нет места на диске";
        case EACCES:
        case EPERM:
            return "нет доступа";
        case EROFS:
            return "диск только для чтения";
        // This is the code TakeLock leaves when another opener still holds the lock after the wait
        // runs out.
        case EWOULDBLOCK:
            return "файл занят другой программой";
        case ENOENT:
        case ENOTDIR:
            return "папка не найдена";
        case EISDIR:
            return "на месте файла папка";
        // Open and TReplaceFile refuse a symbolic link with ELOOP rather than follow it.
        case ELOOP:
            return "на месте файла символическая ссылка";
        case EFBIG:
            return "файл слишком велик";
        default:
            return std::strerror(error);
    }
}

}  // namespace config
