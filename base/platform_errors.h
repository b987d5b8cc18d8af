// The errors that the platform files raise for failed reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace kladr::platform {

// The reason for an error number (errno), in UTF-8: the common ones in the
// same Russian words on every system (base/error_reasons.h), the rest in the
// system's text, in the language of the user's messages where it has them.
std::string ErrorText(int errorNumber);
// The same for an error of the standard library's file system calls.
std::string ReasonOf(const std::error_code& error);
#ifdef _WIN32
// The reason for a Windows error code (GetLastError): the common reasons in the
// same words as ErrorText's, the system's own text for the rest.
std::string ReasonOfSystemCode(unsigned long code);
#endif

// Every message names the file in quotes and ends with the reason after ": "
// (callers that rename the file in a message cut the reason there).

// "не удалось открыть файл "<path>": <reason>"; KladrError of kind kNotFound
// when the file does not exist, else kFileAccess.
[[noreturn]] void ThrowOpenError(const std::filesystem::path& path, int errorNumber);
// The same with the reason in words of the caller's (the system's own where it has them).
[[noreturn]] void ThrowOpenError(const std::filesystem::path& path, int errorNumber, const std::string& reason);
// "не удалось создать файл "<path>": <reason>", of the same kinds.
[[noreturn]] void ThrowCreateError(const std::filesystem::path& path, int errorNumber);
[[noreturn]] void ThrowCreateError(const std::filesystem::path& path, int errorNumber, const std::string& reason);
// The rest are of kind kFileAccess:
// "не удалось удалить файл "<path>": <reason>"
[[noreturn]] void ThrowRemoveError(const std::filesystem::path& path, const std::string& reason);
// "не удалось переименовать файл "<from>" в "<to>": <reason>"
[[noreturn]] void ThrowRenameError(const std::filesystem::path& from, const std::filesystem::path& to,
                                   const std::string& reason);
// "не удалось записать файл "<path>": <reason>"
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, int errorNumber);
[[noreturn]] void ThrowWriteError(const std::filesystem::path& path, const std::string& reason);
// "не удалось прочитать файл "<path>": <reason>"
[[noreturn]] void ThrowReadError(const std::filesystem::path& path, int errorNumber);
[[noreturn]] void ThrowReadError(const std::filesystem::path& path, const std::string& reason);

#ifdef _WIN32
// The drive a path lies on, as full and read-only drives are named to the
// operator: "E:", or a network path's share ("\\server\share", long form or not);
// empty when the system cannot tell.
std::wstring DriveOf(const std::filesystem::path& path);
#endif

}  // namespace kladr::platform
