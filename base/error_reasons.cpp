/*
 * Maps common errno values to fixed Russian reason texts, giving numbers that mean the same to an
 * operator one shared text (EACCES with EPERM, EMFILE with ENFILE, ENXIO with ENODEV), and returns
 * an empty string for every other number so that callers fall back to the system's own message.
 */
#include "base/error_reasons.h"

#include <cerrno>

namespace kladr::platform {

std::string CommonReason(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "нет такого файла или папки";
    case EACCES:
    case EPERM:
      return "доступ запрещён";
    case ENOSPC:
      return "на диске не хватает места";
#ifdef EDQUOT
    // EDQUOT is not defined on every system, so this case is compiled only where the header
    // provides it.
    case EDQUOT:
      return "на диске не хватает места (исчерпана квота)";
#endif
    case EROFS:
      return "диск защищён от записи";
    case EEXIST:
      return "файл уже существует";
    case EISDIR:
      return "это папка, а не файл";
    case ENOTDIR:
      return "часть пути не является папкой";
    case ENOTEMPTY:
      return "папка не пуста";
    case EMFILE:
    case ENFILE:
      return "открыто слишком много файлов";
    case EIO:
      return "ошибка ввода-вывода";
    case EINVAL:
      return "недопустимый аргумент";
    case ENAMETOOLONG:
      return "слишком длинное имя файла";
    case EFBIG:
      return "файл слишком велик";
    case ENOMEM:
      return "не хватает памяти";
    case EBUSY:
      return "файл или устройство заняты";
    case EXDEV:
      return "файл нельзя перенести на другой диск";
    case ENXIO:
    case ENODEV:
      return "устройство не найдено";
    case EBADF:
      return "неверный дескриптор файла";
    default:
      return {};
  }
}

}  // namespace kladr::platform
