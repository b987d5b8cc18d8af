// The tar stream as a whole: data blocks and padding, end blocks, entry order,
// and how the writer feeds its target.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/write/tar_writer.h"
#include "tests/support/archive_reader.h"

namespace kladr {
namespace {

// Collects everything written and the size of every write.
class MemoryStream : public OutputStream {
 public:
  void Write(const void* data, size_t count) override {
    bytes.append(static_cast<const char*>(data), count);
    writeSizes.push_back(count);
  }
  std::string bytes;
  std::vector<size_t> writeSizes;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i * 7) % 26);
  return s;
}

class TarFileSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(TarFileSizes, DataFillsWholeBlocksPaddedWithNul) {
  const size_t size = GetParam();
  const std::string content = Pattern(size);
  MemoryStream out;
  {
    TarWriter tar(out);
    tar.AddFile(content, "f.csv", 1000);
  }
  const size_t dataBlocks = (size + 511) / 512;
  ASSERT_EQ(out.bytes.size(), 512 + dataBlocks * 512 + 1024);
  EXPECT_EQ(out.bytes.substr(512, size), content);
  EXPECT_EQ(out.bytes.substr(512 + size), std::string(dataBlocks * 512 - size + 1024, '\0'));

  const test::TarArchive archive = test::SplitTar(out.bytes);
  ASSERT_EQ(archive.entries.size(), 1u);
  EXPECT_EQ(archive.entries[0].size, size);
  EXPECT_EQ(archive.entries[0].data, content);
  EXPECT_EQ(archive.endBlocks, 2u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TarFileSizes, ::testing::Values(0, 1, 30, 511, 512, 513, 542, 1024, 70000));

TEST(TarWriter, File542HasSecondBlockOf30BytesAnd482Nul) {
  MemoryStream out;
  TarWriter tar(out);
  tar.AddFile(std::string(542, 'x'), "a", 0);
  tar.FinishArchive();
  const std::string second = out.bytes.substr(1024, 512);
  EXPECT_EQ(second, std::string(30, 'x') + std::string(482, '\0'));
}

TEST(TarWriter, DirectoriesHaveNoDataBlockAndEntriesKeepTheirOrder) {
  MemoryStream out;
  {
    TarWriter tar(out);
    tar.AddDirectory("root/", 10);
    tar.AddFile("hello", "root/a.txt", 20);
    tar.AddDirectory("root/js/", 30);
    tar.AddFile("", "root/empty.txt", 40);
    tar.AddFile(std::string(512, 'z'), "root/block.txt", 50);
  }
  EXPECT_EQ(out.bytes.size(), 512u * (1 + 2 + 1 + 1 + 2) + 1024);

  const test::TarArchive archive = test::SplitTar(out.bytes);
  ASSERT_EQ(archive.entries.size(), 5u);
  const struct {
    const char* name;
    char type;
    int64_t time;
    std::string data;
  } expected[] = {{"root/", '5', 10, ""},
                  {"root/a.txt", '0', 20, "hello"},
                  {"root/js/", '5', 30, ""},
                  {"root/empty.txt", '0', 40, ""},
                  {"root/block.txt", '0', 50, std::string(512, 'z')}};
  for (size_t i = 0; i < archive.entries.size(); ++i) {
    const test::TarEntry& e = archive.entries[i];
    EXPECT_EQ(e.name, expected[i].name);
    EXPECT_EQ(e.typeflag, expected[i].type) << e.name;
    EXPECT_EQ(e.mtime, expected[i].time) << e.name;
    EXPECT_EQ(e.data, expected[i].data) << e.name;
    EXPECT_EQ(e.header, BuildTarHeader(expected[i].name, static_cast<int64_t>(expected[i].data.size()),
                                       expected[i].time, expected[i].type));
  }
  EXPECT_EQ(archive.endBlocks, 2u);
}

// The archive goes out 512 bytes at a time: no write carries a whole entry.
TEST(TarWriter, WritesOneBlockAtATime) {
  MemoryStream out;
  {
    TarWriter tar(out);
    tar.AddDirectory("d/", 0);
    tar.AddFile(Pattern(5000), "d/f", 0);
  }
  for (size_t size : out.writeSizes) EXPECT_EQ(size, 512u);
}

TEST(TarWriter, EndBlocksAreWrittenOnce) {
  MemoryStream out;
  {
    TarWriter tar(out);
    EXPECT_FALSE(tar.Finished());
    tar.FinishArchive();
    EXPECT_TRUE(tar.Finished());
  }
  EXPECT_EQ(out.bytes, std::string(1024, '\0'));
}

// Refuses every write, counting the attempts.
class FailingStream : public OutputStream {
 public:
  void Write(const void*, size_t) override {
    ++attempts;
    throw std::runtime_error("disk full");
  }
  int attempts = 0;
};

// A writer left unfinished is torn down by finishing the archive; when the
// target fails there too, the destructor (noexcept: an escaping exception would
// end the process) tries once and gives up, the failure already reported.
TEST(TarWriter, DestructorSwallowsTargetFailures) {
  MemoryStream working;
  { TarWriter tar(working); }
  EXPECT_EQ(working.bytes, std::string(1024, '\0'));

  FailingStream target;
  { TarWriter tar(target); }
  EXPECT_EQ(target.attempts, 1);

  FailingStream afterFailure;
  {
    TarWriter tar(afterFailure);
    EXPECT_THROW(tar.AddFile("abc", "a.txt", 0), std::runtime_error);
  }
  EXPECT_EQ(afterFailure.attempts, 2);  // the header, then one try at the end blocks
}

}  // namespace
}  // namespace kladr
