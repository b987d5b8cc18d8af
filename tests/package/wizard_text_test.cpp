// Placeholder substitution, byte order mark removal and the names derived from
// the update moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/date_time.h"
#include "package/write/wizard_package.h"

namespace kladr {
namespace {

// One row of the Substitute table: the title is printed with any failure, and the rows are
// placeholder and value pairs applied in their listed order.
struct SubstitutionCase {
  const char* title;
  std::string text;
  std::vector<Substitution> rows;
  std::string expected;
};

// Matching is case sensitive, so the same placeholder in small letters stays untouched in one of
// the cases.
const std::string kDate = "#KLADR_DATE_OF_UPDATE_FORMATED#";
const std::string kId = "#KLADR_WIZARD_IDENTIFIER#";

// Together the cases show how Substitute works: rows are applied one after another to the whole
// text. Each row replaces its placeholder from the left and does not rescan what it inserted, so
// "aaa" with "aa" gives "Xa". A later row still sees placeholders that an earlier value brought
// in, but not the other way round. An empty placeholder changes nothing.
std::vector<SubstitutionCase> SubstitutionCases() {
  return {
      {"both occurrences", "a " + kDate + " b " + kDate + " c", {{kDate, "D"}}, "a D b D c"},
      {"adjacent occurrences", kDate + kDate, {{kDate, "D"}}, "DD"},
      {"small letters are another text", "#kladr_date_of_update_formated#", {{kDate, "D"}},
       "#kladr_date_of_update_formated#"},
      {"no placeholder", "nothing here", {{kDate, "D"}, {kId, "I"}}, "nothing here"},
      {"empty text", "", {{kDate, "D"}, {kId, "I"}}, ""},
      {"empty placeholder", "abc", {{"", "X"}}, "abc"},
      {"value to empty", "x" + kId + "y", {{kId, ""}}, "xy"},
      {"overlap replaced from the left", "aaa", {{"aa", "X"}}, "Xa"},
      {"value not examined again by its row", "x#A#y", {{"#A#", "#A##A#"}}, "x#A##A#y"},
      {"later row's placeholder in an earlier value is replaced", "[" + kDate + "]",
       {{kDate, "<" + kId + ">"}, {kId, "ID"}}, "[<ID>]"},
      {"earlier row's placeholder in a later value stays", "[" + kId + "]",
       {{kDate, "D"}, {kId, "<" + kDate + ">"}}, "[<" + kDate + ">]"},
      {"multi-byte text around", "Дата: " + kDate + ".", {{kDate, "2010-05-17 00:00:00 GMT"}},
       "Дата: 2010-05-17 00:00:00 GMT."},
  };
}

// Each failure names the case's title, so the output shows which rule broke.
TEST(Substitute, Cases) {
  for (const SubstitutionCase& c : SubstitutionCases()) {
    EXPECT_EQ(Substitute(c.text, c.rows), c.expected) << c.title;
  }
}

// Every complete three-byte mark is removed, whether at the start, in the middle, at the end or
// repeated. Partial sequences and the bytes of Cyrillic letters stay as they are.
TEST(RemoveUtf8Bom, RemovesEveryMarkWhereverItStands) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {bom + "<?\r\n?>", "<?\r\n?>"},
      {"a" + bom + "b", "ab"},
      {"ab" + bom, "ab"},
      {bom + bom + "x" + bom, "x"},
      {"no mark", "no mark"},
      {"", ""},
      {"\xEF\xBB" "x\xBB\xBF", "\xEF\xBB" "x\xBB\xBF"},  // pieces of a mark are other bytes
      {"Ф" + bom + "Я", "ФЯ"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveUtf8Bom(c.text), c.expected) << c.text;
}

// Midnight shows that zero fields are written with two digits. The same stamp feeds the root
// folder, which ends in a slash, and the identifier, which joins with a colon.
TEST(WizardNames, ForMay17th2010Midnight) {
  const double t = EncodeDateTime({2010, 5, 17, 0, 0, 0, 0});
  EXPECT_EQ(UpdateStamp(t), "2010-05-17-00-00-00");
  EXPECT_EQ(WizardRootFolderFor(t), "zelvo/zkladr.update.2010-05-17-00-00-00/");
  EXPECT_EQ(WizardIdentifierFor(t), "zelvo:zkladr.update.2010-05-17-00-00-00");
  EXPECT_EQ(FormattedUpdateDate(t, ":"), "2010-05-17 00:00:00 GMT");
}

// Every field has a distinct value, so a swapped field would show. The separator joins only hours,
// minutes and seconds.
TEST(WizardNames, EveryFieldInItsPlace) {
  const double t = EncodeDateTime({2011, 2, 3, 14, 5, 6, 0});
  EXPECT_EQ(UpdateStamp(t), "2011-02-03-14-05-06");
  EXPECT_EQ(WizardIdentifierFor(t), "zelvo:zkladr.update.2011-02-03-14-05-06");
  EXPECT_EQ(FormattedUpdateDate(t, "."), "2011-02-03 14.05.06 GMT");
  // The separator is the user's text, never read as part of a pattern.
  EXPECT_EQ(FormattedUpdateDate(t, "h"), "2011-02-03 14h05h06 GMT");
}

}  // namespace
}  // namespace kladr
