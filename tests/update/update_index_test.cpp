#include "update/net/update_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using update::net::UpdateIndex;

std::unique_ptr<UpdateIndex> Analyze(const std::string& text) {
  auto index = std::make_unique<UpdateIndex>();
  // Exactly the text's bytes: no terminator behind them.
  auto copy = std::make_unique<char[]>(text.size());
  memcpy(copy.get(), text.data(), text.size());
  EXPECT_EQ(update::net::AnalyzeIdx({copy.get(), text.size()}, index.get()), EFI_SUCCESS);
  return index;
}

std::string Group(const char* version, const char* date, const char* path, const char* eol = "\r\n") {
  return std::string("<version>\t") + version + eol + "<release-date> " + date + eol + "<path>  " + path +
         eol;
}

TEST(UpdateIndex, SummaryCarriesTheHighestVersionWithItsOwnPathAndName) {
  auto index = Analyze("header\r\n" + Group("4802", "25/4/2019", "\\bios\\k770\\new.zip") +
                       Group("4701", "1/1/2018", "\\bios\\old\\old.zip"));
  ASSERT_EQ(index->count, 2);
  EXPECT_EQ(index->summary.version, 4802u);
  EXPECT_EQ(std::u16string(index->summary.rom_path), u"\\bios\\k770");
  EXPECT_EQ(std::u16string(index->summary.name), u"new.zip");
  EXPECT_EQ(index->summary.release_day, 25);
  EXPECT_EQ(index->summary.release_month, 4);
  EXPECT_EQ(index->summary.release_year, 19);
  EXPECT_EQ(index->records[1].version, 4701u);
  EXPECT_EQ(std::u16string(index->records[1].name), u"old.zip");
}

TEST(UpdateIndex, PathForms) {
  struct Case {
    std::string line;
    const char16_t *path, *name;
  } cases[] = {
      {"/files/bios/a.zip\r\n", u"/files/bios", u"a.zip"},
      {"/files/bios/a.zip\n", u"/files/bios", u"a.zip"},  // bare LF: nothing is cut from the name
      {"/files/bios/a.zip", u"/files/bios", u"a.zip"},    // end of text
      {"\\x\\y/z.zip\r\n", u"\\x", u"y/z.zip"},           // split at the last separator of the same kind
      {"\\top.zip\r\n", u"", u"top.zip"},
  };
  for (const Case& c : cases) {
    auto index = Analyze("<version>1<release-date>1/2/2020\n<path>" + c.line);
    ASSERT_EQ(index->count, 1) << c.line;
    EXPECT_EQ(std::u16string(index->summary.rom_path), c.path) << c.line;
    EXPECT_EQ(std::u16string(index->summary.name), c.name) << c.line;
  }
}

TEST(UpdateIndex, MalformedIndexesCountOnlyCompleteGroups) {
  const std::string good = Group("4902", "6/1/2020", "\\b\\g.zip");
  struct Case {
    const char* what;
    std::string text;
    int count;
    uint64_t version;
  } cases[] = {
      {"empty", "", 0, 315},
      {"no groups", "<html>not found</html>", 0, 315},
      {"version only", "<version> 9999\r\n", 0, 315},
      {"path missing", good + "<version>9999\r\n<release-date>1/1/2030\r\n", 1, 4902},
      {"path without separator", "<version>9999<release-date>1/1/1<path> nothing.zip\r\n" + good, 1, 4902},
      {"path ends in a separator", "<version>9999<release-date>1/1/1<path> \\dir\\\r\n", 0, 315},
      {"path too long", "<version>9999<release-date>1/1/1<path> \\" + std::string(300, 'a') + "\\x.zip\n", 0,
       315},
      {"version overflows", "<version>99999999999999999999999<release-date>1/1/1<path>\\a\\b.zip", 0, 315},
      {"tags at the very end", "<version>", 0, 315},
      {"date without slashes", "<version>5000<release-date>17<path>\\a\\b.zip", 1, 5000},
  };
  for (const Case& c : cases) {
    auto index = Analyze(c.text);
    EXPECT_EQ(index->count, c.count) << c.what;
    EXPECT_EQ(index->summary.version, c.version) << c.what;
    if (c.count == 0) {
      EXPECT_EQ(index->summary.name[0], 0) << c.what;
    }
  }
}

TEST(UpdateIndex, ReadsAtMostTwentyGroups) {
  std::string text;
  for (int i = 0; i < 21; i++) text += Group(std::to_string(4000 + i).c_str(), "1/1/2020", "\\b\\f.zip");
  auto index = Analyze(text);
  EXPECT_EQ(index->count, 20);
  EXPECT_EQ(index->summary.version, 4019u);
}

}  // namespace
