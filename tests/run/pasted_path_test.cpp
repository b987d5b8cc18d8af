// Paths as people paste them into the windows' fields.
#include <gtest/gtest.h>

#include <string>

#include "run/pasted_path.h"

namespace kladr {
namespace {

// PathFromPastedText trims blanks, tabs, line ends and the UTF-8 no-break space. It strips
// surrounding straight, guillemet or curly quotes along with the blanks inside them. It turns a
// local file URL, whatever the case of its scheme, with or without localhost or a double slash,
// into a path with percent escapes decoded. Text stays unchanged when it names a remote host in
// the POSIX style, holds an escaped NUL, or is a lone quote or a quote inside the name. An escape
// such as %zz is kept as typed. In the Windows style, slashes become backslashes, the slash before
// a drive letter is dropped, and a host becomes a UNC path.
TEST(PastedPath, BlanksQuotesAndFileAddressesAreTakenOff) {
  const struct {
    const char* pasted;
    PathStyle style;
    const char* path;
  } cases[] = {
      {"/data/kladr/2024-05", PathStyle::kPosix, "/data/kladr/2024-05"},
      {"/data/kladr/2024-05 ", PathStyle::kPosix, "/data/kladr/2024-05"},
      {" \t/data/BASE.7z\r\n", PathStyle::kPosix, "/data/BASE.7z"},
      {"\xC2\xA0/data/BASE.7z\xC2\xA0", PathStyle::kPosix, "/data/BASE.7z"},
      {"'/data/Новый КЛАДР/BASE.7z'", PathStyle::kPosix, "/data/Новый КЛАДР/BASE.7z"},
      {"  \"/data/Новый КЛАДР\"  ", PathStyle::kPosix, "/data/Новый КЛАДР"},
      {"«/data/КЛАДР»", PathStyle::kPosix, "/data/КЛАДР"},
      {"“/data/КЛАДР”", PathStyle::kPosix, "/data/КЛАДР"},
      {"\" /data/x \"", PathStyle::kPosix, "/data/x"},
      {"file:///home/operator/%D0%9A%D0%9B%D0%90%D0%94%D0%A0/BASE%207z.7z", PathStyle::kPosix,
       "/home/operator/КЛАДР/BASE 7z.7z"},
      {"FILE://localhost/srv/kladr", PathStyle::kPosix, "/srv/kladr"},
      {"file:/srv/kladr", PathStyle::kPosix, "/srv/kladr"},
      {"'file:///srv/kladr'\n", PathStyle::kPosix, "/srv/kladr"},
      {"file:///srv/100%25", PathStyle::kPosix, "/srv/100%"},
      {"file:///srv/50%zz", PathStyle::kPosix, "/srv/50%zz"},  // no escape: kept as typed
      // Not taken apart: another machine's file, a NUL, a quote that is part of the name.
      {"file://fileserver/srv/kladr", PathStyle::kPosix, "file://fileserver/srv/kladr"},
      {"file:///srv/a%00b", PathStyle::kPosix, "file:///srv/a%00b"},
      {"/data/\"old\" release", PathStyle::kPosix, "/data/\"old\" release"},
      {"\"", PathStyle::kPosix, "\""},
      {"   ", PathStyle::kPosix, ""},
      {"D:\\КЛАДР\\BASE.7z ", PathStyle::kWindows, "D:\\КЛАДР\\BASE.7z"},
      {"\"D:\\Новый КЛАДР\\\"", PathStyle::kWindows, "D:\\Новый КЛАДР\\"},
      {"file:///C:/Users/%D0%90/BASE.7z", PathStyle::kWindows, "C:\\Users\\А\\BASE.7z"},
      {"file://fileserver/kladr/2024-05", PathStyle::kWindows, "\\\\fileserver\\kladr\\2024-05"},
      {"file://localhost/C:/kladr", PathStyle::kWindows, "C:\\kladr"},
  };
  // The brackets make leading and trailing blanks visible in failure output.
  for (const auto& c : cases)
    EXPECT_EQ(PathFromPastedText(c.pasted, c.style), c.path) << "[" << c.pasted << "]";
}

}  // namespace
}  // namespace kladr
