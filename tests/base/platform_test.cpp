// The platform layer as the core uses it: file names in any script, folder
// texts as typed, bytes stored unchanged, share modes, clocks and the narrow
// code page. The same tests run on Linux and, under Wine, on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#undef ReplaceFile
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/date_time.h"
#include "base/error.h"
#include "base/platform.h"
#include "base/platform_errors.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {
namespace {

namespace fs = std::filesystem;
using platform::InputFile;
using platform::OutputFile;
using platform::PathFromUtf8;
using platform::PathToUtf8;

const std::string kSeparator(1, platform::kPathSeparator);

void WriteWithOutputFile(const fs::path& path, const std::string& bytes) {
  OutputFile out;
  out.Create(path);
  out.Write(bytes.data(), bytes.size());
  out.Close();
}

// The kind of the KladrError that `action` raises.
template <class Action>
std::optional<ErrorKind> KindOf(Action action) {
  try {
    action();
  } catch (const KladrError& e) {
    return e.kind();
  }
  return std::nullopt;
}

// The message of the KladrError that `action` raises; empty when none.
template <class Action>
std::string MessageOf(Action action) {
  try {
    action();
  } catch (const KladrError& e) {
    return e.what();
  }
  return {};
}

std::string ReadWithInputFile(const fs::path& path) {
  InputFile in;
  try {
    in.Open(path);
  } catch (const KladrError&) {
    return "<not opened>";
  }
  std::string bytes(static_cast<size_t>(in.Size()), '\0');
  bytes.resize(in.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override { root_ = MakeTempDir("kladr-platform"); }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string RootText() const { return PathToUtf8(root_); }

  fs::path root_;
};

// A folder and a table named in Cyrillic (and other scripts) are created,
// found, written and read by their real names: the system lists exactly the
// name the text gave, not a code page's approximation of it.
TEST_F(PlatformFiles, NamesInAnyScriptAreUsedAsTheyStand) {
  const std::vector<std::string> names = {"plain", "Папка КЛАДР", "Ёлка №5", "smörgåsbord", "日本語", "😀"};
  for (const std::string& name : names) {
    const std::string folderText = RootText() + kSeparator + name;
    const fs::path folder = PathFromUtf8(folderText);
    ASSERT_TRUE(fs::create_directory(folder)) << name;
    EXPECT_EQ(PathToUtf8(folder), folderText);
    EXPECT_TRUE(platform::DirectoryExists(folder)) << name;
    EXPECT_FALSE(platform::FileExists(folder)) << name;

    const fs::path file = PathFromUtf8(folderText + kSeparator + name + ".DBF");
    WriteWithOutputFile(file, name);
    EXPECT_TRUE(platform::FileExists(file)) << name;
    EXPECT_FALSE(platform::DirectoryExists(file)) << name;
    EXPECT_EQ(ReadWithInputFile(file), name);

    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(folder)) listed.push_back(PathToUtf8(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name + ".DBF"});
  }
}

// The run joins a folder text and a file name with one separator: a folder
// typed with a trailing separator (a drive's root always is) gets none more.
TEST_F(PlatformFiles, FolderTextsAreUsedAsTyped) {
  const fs::path folder = root_ / PathFromUtf8("Исходные данные");
  fs::create_directory(folder);
  WriteWithOutputFile(folder / "KLADR.DBF", "table");
  const std::string folderText = PathToUtf8(folder);

  std::vector<std::string> typed = {folderText, folderText + kSeparator, folderText + "/"};
#ifdef _WIN32
  // Drive letter and backslashes, as the window and the command line give them.
  const std::string absolute = PathToUtf8(fs::absolute(folder));
  ASSERT_GE(absolute.size(), 3u);
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(absolute[0])) && absolute[1] == ':' && absolute[2] == '\\')
      << absolute;
  typed.push_back(absolute);
  typed.push_back(absolute + "\\");
#endif
  for (const std::string& text : typed) {
    EXPECT_TRUE(platform::DirectoryExists(PathFromUtf8(text))) << text;
    const fs::path table = PathFromUtf8(platform::PathInFolder(text, "KLADR.DBF"));
    EXPECT_TRUE(platform::FileExists(table)) << PathToUtf8(table);
    EXPECT_EQ(ReadWithInputFile(table), "table") << PathToUtf8(table);
  }
  EXPECT_FALSE(platform::FileExists(PathFromUtf8(folderText + kSeparator + "STREET.DBF")));
}

TEST(PathInFolder, OneSeparatorBetweenFolderAndName) {
  const struct {
    std::string folder;
    std::string path;
  } cases[] = {
      {"Пакеты", "Пакеты" + kSeparator + "KLADR.DBF"},
      {"Пакеты" + kSeparator, "Пакеты" + kSeparator + "KLADR.DBF"},
      {"Пакеты/", "Пакеты/KLADR.DBF"},
      {"", kSeparator + "KLADR.DBF"},
#ifdef _WIN32
      {"E:\\", "E:\\KLADR.DBF"},
      {"\\\\fileserver\\packages\\2011", "\\\\fileserver\\packages\\2011\\KLADR.DBF"},
      {"\\\\fileserver\\packages\\", "\\\\fileserver\\packages\\KLADR.DBF"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(platform::PathInFolder(c.folder, "KLADR.DBF"), c.path) << c.folder;
}

// Messages name a folder by its absolute path; one that is absolute already
// keeps its form, a network or long path on Windows included.
TEST(AbsolutePathText, AbsolutePathsStayAsGivenRelativeOnesGetTheCurrentFolder) {
#ifdef _WIN32
  const std::vector<std::string> asGiven = {
      "\\\\fileserver\\packages\\2011",
      "\\\\fileserver\\packages\\2011\\zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz",
      "\\\\?\\C:\\Пакеты\\2011",
      "\\\\?\\UNC\\fileserver\\packages",
      "//fileserver/packages/2011",
      "C:\\Пакеты\\2011",
  };
#else
  const std::vector<std::string> asGiven = {"/srv/Пакеты/2011", "/"};
#endif
  for (const std::string& text : asGiven) EXPECT_EQ(platform::AbsolutePathText(text), text);

  const std::string current = PathToUtf8(fs::current_path());
  const std::string relative = platform::AbsolutePathText("Пакеты");
  EXPECT_EQ(relative, platform::PathInFolder(current, "Пакеты"));
}

// Line ends, the end-of-file byte and zero bytes reach the disk and come back
// exactly: no text-mode translation on any system.
TEST_F(PlatformFiles, BytesAreStoredAndReadUnchanged) {
  const std::string bytes("a\r\nb\nc\x1A\0d\r\n\r", 12);
  const fs::path path = root_ / "log.txt";
  WriteWithOutputFile(path, bytes);
  EXPECT_EQ(ReadBytes(path), bytes);

  InputFile in;
  in.Open(path);
  EXPECT_EQ(in.Size(), static_cast<int64_t>(bytes.size()));
  char part[8] = {};
  EXPECT_EQ(in.ReadAt(3, part, 4), 4u);
  EXPECT_EQ(std::string(part, 4), bytes.substr(3, 4));
  EXPECT_EQ(in.ReadAt(10, part, 8), 2u);  // fewer at the end of the file
  EXPECT_EQ(std::string(part, 2), bytes.substr(10));
  EXPECT_EQ(in.ReadAt(12, part, 8), 0u);
}

#ifdef _WIN32
// A full or read-only drive is named as the operator knows it: the drive letter,
// or the share of a network path, whichever form the path has.
TEST(DriveOf, TheLetterOrTheShareOfANetworkPath) {
  const struct {
    std::string path, drive;
  } cases[] = {
      {"E:\\Пакеты\\zelvo.tar.gz", "E:"},
      {"e:/Пакеты", "e:"},
      {"\\\\fileserver\\packages\\2011\\zelvo.tar.gz", "\\\\fileserver\\packages"},
      {"\\\\fileserver\\packages", "\\\\fileserver\\packages"},
      {"//fileserver/packages/2011", "//fileserver/packages"},
      {"\\\\?\\UNC\\fileserver\\packages\\2011", "\\\\fileserver\\packages"},
      {"\\\\?\\D:\\Пакеты\\2011", "D:"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathToUtf8(platform::DriveOf(PathFromUtf8(c.path))), c.drive) << c.path;
  // A relative path lies on the current folder's drive.
  EXPECT_EQ(PathToUtf8(platform::DriveOf(PathFromUtf8("Пакеты"))), PathToUtf8(fs::current_path()).substr(0, 2));
}
#endif

// A full drive: the write fails naming the file as the caller asked (the
// package, not its temporary name), with the reason in the operator's words.
TEST(OutputFileFault, AFullDeviceNamesTheFileAsAskedAndSaysThereIsNoRoom) {
#ifdef _WIN32
  const fs::path full = L"Z:\\dev\\full";  // the full device, as Wine shows the Unix root
  const std::string reason = "на диске Z: не хватает места";
#else
  const fs::path full = "/dev/full";
  const std::string reason = platform::ErrorText(ENOSPC);
#endif
  const std::string data(64 * 1024, 'x');
  OutputFile out;
  // A device is no regular file to the system's look-ups (Wine's included): opening it tells.
  if (!MessageOf([&] { out.Create(full); }).empty()) GTEST_SKIP() << "no full device";
  out.SetNameInMessages(PathFromUtf8("E:\\Пакеты\\package.tar.gz"));
  EXPECT_EQ(MessageOf([&] {
              out.Write(data.data(), data.size());
              out.Close();
            }),
            "не удалось записать файл \"E:\\Пакеты\\package.tar.gz\": " + reason);
}

TEST_F(PlatformFiles, OpeningTellsMissingFromUnopenable) {
  InputFile in;
  EXPECT_EQ(KindOf([&] { in.Open(root_ / "KLADR.DBF"); }), ErrorKind::kNotFound);
  EXPECT_EQ(KindOf([&] { in.Open(root_ / "Нет такой папки" / "KLADR.DBF"); }), ErrorKind::kNotFound);
  fs::create_directory(root_ / "DOMA.DBF");
  EXPECT_EQ(KindOf([&] { in.Open(root_ / "DOMA.DBF"); }), ErrorKind::kFileAccess);
  EXPECT_FALSE(in.IsOpen());
#ifndef _WIN32
  // Not a regular file: refused at once, without waiting for a FIFO's writer.
  ASSERT_EQ(mkfifo((root_ / "STREET.DBF").c_str(), 0600), 0);
  EXPECT_EQ(KindOf([&] { in.Open(root_ / "STREET.DBF"); }), ErrorKind::kFileAccess);
  EXPECT_EQ(KindOf([&] { in.Open("/dev/null"); }), ErrorKind::kFileAccess);
  EXPECT_FALSE(in.IsOpen());
#endif

  OutputFile out;
  EXPECT_NE(MessageOf([&] { out.Create(root_ / "Нет такой папки" / "package.tar.gz"); }), "");
}

TEST_F(PlatformFiles, ReplaceAndRemove) {
  const fs::path part = root_ / PathFromUtf8("пакет.tar.gz.part");
  const fs::path package = root_ / PathFromUtf8("пакет.tar.gz");
  WriteWithOutputFile(part, "new");
  WriteWithOutputFile(package, "old package");
  platform::ReplaceFile(part, package);
  EXPECT_EQ(ReadBytes(package), "new");
  EXPECT_FALSE(fs::exists(part));

  EXPECT_NE(MessageOf([&] { platform::ReplaceFile(part, package); }), "");
  EXPECT_EQ(ReadBytes(package), "new");

  platform::RemoveFile(package);
  EXPECT_FALSE(fs::exists(package));
  EXPECT_NE(MessageOf([&] { platform::RemoveFile(package); }), "");
}

// Each failing file operation says, in the operator's language, what could not
// be done to which file, and why: "no such file" in the same Russian words on
// every system, whether the C library or the system itself reported it.
TEST_F(PlatformFiles, FailuresNameTheFileAndTheReasonInRussian) {
  const fs::path missing = root_ / PathFromUtf8("Нет такой папки") / "KLADR.DBF";
  const fs::path absent = root_ / PathFromUtf8("пакет.tar.gz");
  const std::string missingText = PathToUtf8(missing);
  const std::string absentText = PathToUtf8(absent);
  const struct {
    const char* what;
    std::function<void()> action;
    std::string start;
  } cases[] = {
      {"open", [&] { InputFile().Open(missing); }, "не удалось открыть файл \"" + missingText + "\": "},
      {"create", [&] { OutputFile().Create(missing); }, "не удалось создать файл \"" + missingText + "\": "},
      {"create new", [&] { OutputFile().CreateNew(missing); }, "не удалось создать файл \"" + missingText + "\": "},
      {"remove", [&] { platform::RemoveFile(absent); }, "не удалось удалить файл \"" + absentText + "\": "},
      {"rename", [&] { platform::ReplaceFile(absent, missing); },
       "не удалось переименовать файл \"" + absentText + "\" в \"" + missingText + "\": "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MessageOf(c.action), c.start + "нет такого файла или папки");
  }
}

// The common reasons read the same Russian words on every system and in any
// locale (the system's own texts are English on Windows' C library and follow
// the locale elsewhere); the rest keep the system's text.
TEST(ErrorReasons, CommonReasonsHaveOneRussianTextOnEverySystem) {
  const struct {
    int number;
    const char* text;
  } reasons[] = {
      {ENOENT, "нет такого файла или папки"},
      {EACCES, "доступ запрещён"},
      {EPERM, "доступ запрещён"},
      {ENOSPC, "на диске не хватает места"},
      {EROFS, "диск защищён от записи"},
      {EEXIST, "файл уже существует"},
      {EISDIR, "это папка, а не файл"},
      {ENOTDIR, "часть пути не является папкой"},
      {EMFILE, "открыто слишком много файлов"},
      {EIO, "ошибка ввода-вывода"},
      {EINVAL, "недопустимый аргумент"},
      {EFBIG, "файл слишком велик"},
      {ENAMETOOLONG, "слишком длинное имя файла"},
  };
  for (const auto& r : reasons) EXPECT_EQ(platform::ErrorText(r.number), r.text) << r.number;
  // One the table leaves to the system.
  EXPECT_EQ(platform::ErrorText(EDOM).find("доступ"), std::string::npos);
  EXPECT_FALSE(platform::ErrorText(EDOM).empty());
  EXPECT_EQ(platform::ReasonOf(std::make_error_code(std::errc::no_space_on_device)), "на диске не хватает места");
#ifdef _WIN32
  // Windows' own codes give the same words.
  const struct {
    DWORD code;
    const char* text;
  } codes[] = {
      {ERROR_FILE_NOT_FOUND, "нет такого файла или папки"},
      {ERROR_PATH_NOT_FOUND, "нет такого файла или папки"},
      {ERROR_ACCESS_DENIED, "доступ запрещён"},
      {ERROR_DISK_FULL, "на диске не хватает места"},
      {ERROR_HANDLE_DISK_FULL, "на диске не хватает места"},
      {ERROR_WRITE_PROTECT, "диск защищён от записи"},
      {ERROR_ALREADY_EXISTS, "файл уже существует"},
      {ERROR_TOO_MANY_OPEN_FILES, "открыто слишком много файлов"},
      {ERROR_CRC, "ошибка ввода-вывода"},
      {ERROR_DIRECTORY, "часть пути не является папкой"},
  };
  for (const auto& c : codes) {
    EXPECT_EQ(platform::ReasonOfSystemCode(c.code), c.text) << c.code;
    EXPECT_EQ(platform::ReasonOf(std::error_code(static_cast<int>(c.code), std::system_category())), c.text)
        << c.code;
  }
  EXPECT_FALSE(platform::ReasonOfSystemCode(ERROR_NOT_SUPPORTED).empty());
#endif
}

#ifdef _WIN32
// A read-only file cannot be removed, and the reason is told from the system's
// own code in the same words as anywhere else (not the system's text).
TEST_F(PlatformFiles, AReadOnlyFileIsNotRemovedAndTheReasonIsRussian) {
  const fs::path file = root_ / PathFromUtf8("пакет.tar.gz");
  WriteWithOutputFile(file, "old package");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(MessageOf([&] { platform::RemoveFile(file); }),
            "не удалось удалить файл \"" + PathToUtf8(file) + "\": доступ запрещён");
  EXPECT_EQ(ReadBytes(file), "old package");
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

// The final step without a confirmed overwrite: the name is taken only while
// it is free, and a file that has it stays as it was.
TEST_F(PlatformFiles, MovingOnlyToAFreeName) {
  const fs::path part = root_ / PathFromUtf8("пакет.tar.gz.1a2b3c4d.part");
  const fs::path package = root_ / PathFromUtf8("пакет.tar.gz");
  WriteWithOutputFile(part, "new");
  WriteWithOutputFile(package, "another package");
  const platform::FileIdentity before = platform::IdentityOf(package);
  EXPECT_TRUE(before.exists);
  EXPECT_FALSE(platform::MoveFileIfAbsent(part, package));
  EXPECT_EQ(ReadBytes(package), "another package");
  EXPECT_EQ(ReadBytes(part), "new");
  EXPECT_TRUE(platform::IdentityOf(package) == before);

  platform::RemoveFile(package);
  EXPECT_FALSE(platform::IdentityOf(package).exists);
  EXPECT_TRUE(platform::MoveFileIfAbsent(part, package));
  EXPECT_EQ(ReadBytes(package), "new");
  EXPECT_FALSE(fs::exists(part));
  // A file put in the place of another one is another file.
  EXPECT_FALSE(platform::IdentityOf(package) == before && before.file != 0);
  EXPECT_NE(MessageOf([&] { platform::MoveFileIfAbsent(part, root_ / "other.tar.gz"); }), "");

  // A file created anew never takes over one that is there.
  OutputFile out;
  EXPECT_NE(MessageOf([&] { out.CreateNew(package); }), "");
  EXPECT_EQ(ReadBytes(package), "new");
  EXPECT_EQ(platform::WhyNotReplaceable(package), "");
}

#ifndef _WIN32
// A symbolic link planted where the package is about to be written must not
// send the write to the file it points at.
TEST_F(PlatformFiles, CreatingDoesNotFollowAPlantedLink) {
  const fs::path victim = root_ / "victim.txt";
  const fs::path part = root_ / "package.tar.gz.part";
  WriteWithOutputFile(victim, "keep me");
  fs::create_symlink(victim, part);

  OutputFile out;
  EXPECT_NE(MessageOf([&] { out.Create(part); }), "");
  EXPECT_EQ(ReadBytes(victim), "keep me");
}
#endif

#ifdef _WIN32
// Another program's open of the same file, through the C runtime like most.
int OpenByOther(const fs::path& path, int access) {
  int fd = -1;
  const errno_t err = _wsopen_s(&fd, path.c_str(), access | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  return err == 0 ? fd : -1;
}

// While the run reads a table or writes the package, others may read the file
// but not write it; once closed, the file is free again.
TEST_F(PlatformFiles, OpenFilesShutOutOtherWritersOnly) {
  const fs::path table = root_ / PathFromUtf8("Таблица.DBF");
  WriteWithOutputFile(table, "records");
  {
    InputFile in;
    in.Open(table);
    const int reader = OpenByOther(table, _O_RDONLY);
    EXPECT_GE(reader, 0);
    if (reader >= 0) _close(reader);
    const int writer = OpenByOther(table, _O_WRONLY);
    EXPECT_LT(writer, 0);
    if (writer >= 0) _close(writer);
  }
  const int writerAfterClose = OpenByOther(table, _O_WRONLY);
  EXPECT_GE(writerAfterClose, 0);

  // A table another program holds open for writing cannot be opened.
  InputFile in;
  EXPECT_EQ(KindOf([&] { in.Open(table); }), ErrorKind::kFileAccess);
  if (writerAfterClose >= 0) _close(writerAfterClose);
  in.Open(table);
  EXPECT_TRUE(in.IsOpen());
  in.Close();

  const fs::path package = root_ / "package.tar.gz.part";
  OutputFile out;
  out.Create(package);
  out.Write("gz", 2);
  const int reader = OpenByOther(package, _O_RDONLY);
  EXPECT_GE(reader, 0);
  if (reader >= 0) _close(reader);
  const int writer = OpenByOther(package, _O_WRONLY);
  EXPECT_LT(writer, 0);
  if (writer >= 0) _close(writer);
  out.Close();
}
#endif

// The clock: UTC agrees with the Unix time.
TEST(PlatformClock, UtcTime) {
  const int64_t before = platform::UnixNow();
  const DateTimeParts utc = platform::UtcNow();
  const int64_t after = platform::UnixNow();
  DateTimeParts utcSeconds = utc;
  utcSeconds.millisecond = 0;
  const int64_t utcUnix = DateTimeToUnix(EncodeDateTime(utcSeconds));
  EXPECT_GE(utcUnix, before);
  EXPECT_LE(utcUnix, after);
  EXPECT_GE(utc.millisecond, 0);
  EXPECT_LT(utc.millisecond, 1000);

}

#ifndef _WIN32
// Started without some of its standard descriptors, a program gets the null
// device on each of them (the others stay as they were), so that the next
// file it opens takes a number of its own.
TEST(PlatformStart, ClosedStandardDescriptorsGetTheNullDevice) {
  for (const std::vector<int>& closed : {std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{0, 1, 2}}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Descriptor 0 is a file of its own first, to tell it from the null device.
      const int file = ::open("/proc/self/exe", O_RDONLY);
      if (file < 0 || ::dup2(file, 0) != 0) ::_exit(9);
      ::close(file);
      for (const int descriptor : closed) ::close(descriptor);
      platform::OpenClosedStandardDescriptors();
      struct stat null {}, st {};
      if (::stat("/dev/null", &null) != 0) ::_exit(10);
      for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), descriptor) != closed.end();
        if (::fstat(descriptor, &st) != 0) ::_exit(11 + descriptor);
        const bool isNull = S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
        if (wasClosed != isNull && (descriptor == 0 || wasClosed)) ::_exit(14 + descriptor);
      }
      const int next = ::open("/dev/null", O_RDONLY);
      ::_exit(next > 2 ? 0 : 20);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed: " << closed.size() << " descriptors, first " << closed.front();
  }
}

// What a name leads to, links not followed; the identity of a file rewritten
// in place (its number kept) is another one.
TEST_F(PlatformFiles, KindsOfNamesAndRewrittenFiles) {
  const fs::path file = root_ / "file", folder = root_ / "folder", link = root_ / "link", fifo = root_ / "fifo";
  WriteWithOutputFile(file, "package");
  fs::create_directory(folder);
  fs::create_symlink(root_ / "missing", link);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(platform::KindOf(file), platform::PathKind::kFile);
  EXPECT_EQ(platform::KindOf(folder), platform::PathKind::kFolder);
  EXPECT_EQ(platform::KindOf(link), platform::PathKind::kLink);
  EXPECT_EQ(platform::KindOf(fifo), platform::PathKind::kOther);
  EXPECT_EQ(platform::KindOf(root_ / "nothing"), platform::PathKind::kNone);

  const platform::FileIdentity before = platform::IdentityOf(file);
  EXPECT_TRUE(platform::IdentityOf(file) == before);
  std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << "another package";
  const platform::FileIdentity after = platform::IdentityOf(file);
  EXPECT_EQ(after.file, before.file);
  EXPECT_FALSE(after == before);
  // A link to the file is not the file.
  fs::create_symlink(file, root_ / "to-file");
  EXPECT_FALSE(platform::IdentityOf(root_ / "to-file") == after);
}
#endif

}  // namespace
}  // namespace kladr::test
