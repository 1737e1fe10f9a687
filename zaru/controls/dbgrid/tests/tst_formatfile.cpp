/*
 * Checks a small binary format that keeps a field name, a width and a caption per column, together
 * with the rules applied on the way out and in. Encoding is tested on plain bytes and then through
 * files in a scratch folder, including damaged input and writes that fail. RecordToSave and
 * ColumnFromRecord stand at the two ends: one tidies a column's caption before it is stored, the
 * other turns a stored record into what the column will get. Both are given the field dictionary
 * as a function.
 */
#include "zaru/controls/dbgrid/formatfile.h"

#include "platform/text/streamstrings.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// An unknown name comes back unchanged. The text NotVisible in place of a caption marks a field
// that is to be hidden.
std::string Dictionary(const std::string& name) {
  if (name == "vName") return "客户名称";
  if (name == "vSecret") return "NotVisible";
  return name;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(char(v));
  return s;
}

}  // namespace

TEST(FormatFile, RecordsRoundTripByteForByte) {
  // Widths of 0 and -1 are among the records, since both must survive the trip unchanged.
  const std::vector<TFormatRecord> records{{"vName", 120, "客户.名称"}, {"vCity", 0, "城市"}, {"iNo", -1, "iNo"}};
  const std::string bytes = EncodeFormatRecords(records);
  // Count, then per record a length-prefixed GBK name, the width and the caption.
  EXPECT_EQ(bytes.substr(0, 4), Bytes({3, 0, 0, 0}));
  // The offsets add up: 4 bytes of count, 4 of length and 5 of name put the width at 13 and the
  // caption's length at 17. Numbers are stored with the low byte first.
  EXPECT_EQ(bytes.substr(4, 9), Bytes({5, 0, 0, 0}) + "vName");
  EXPECT_EQ(bytes.substr(13, 4), Bytes({120, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(17, 4), Bytes({9, 0, 0, 0})) << "four Chinese characters and a point in GBK";
  std::vector<TFormatRecord> read;
  ASSERT_TRUE(DecodeFormatRecords(bytes, read));
  EXPECT_EQ(read, records);
  EXPECT_EQ(EncodeFormatRecords(read), bytes);

  tarvix::test::ScratchFolder folder;
  const auto file = folder.path / "List.FMT";
  WriteFormatFile(file, records);
  // The list still holds the records decoded above, so an equal result also shows that reading
  // replaces them and does not append.
  ASSERT_TRUE(ReadFormatFile(file, read));
  EXPECT_EQ(read, records);
}

TEST(FormatFile, DamagedBytesFailWithoutHugeAllocationsAndKeepWhatWasRead) {
  const std::string good = EncodeFormatRecords({{"a", 1, "A"}, {"b", 2, "B"}});
  struct Case {
    const char* what;
    std::string bytes;
    // The records that were read whole before the damage and must stay in the list although
    // decoding fails.
    std::size_t kept;
  };
  // Each record in good takes 14 bytes (4 + 1 + 4 + 4 + 1). Cutting off 3 ends the data inside the
  // second caption's length and leaves the first record whole. The huge count announces far more
  // records than there are: the two real ones are read, then the input runs out.
  const Case cases[] = {
      {"empty", "", 0},
      {"cut in the second record", good.substr(0, good.size() - 3), 1},
      {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0},
      {"huge count", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + good.substr(4), 2},
      {"huge length", Bytes({1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F}) + "abc", 0},
      {"negative length", Bytes({1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}) + "abc", 0},
  };
  for (const Case& c : cases) {
    std::vector<TFormatRecord> read;
    EXPECT_FALSE(DecodeFormatRecords(c.bytes, read)) << c.what;
    EXPECT_EQ(read.size(), c.kept) << c.what;
  }
}

TEST(FormatFile, AFailedWriteLeavesTheOldFileWhole) {
  tarvix::test::ScratchFolder folder;
  const auto file = folder.path / "List.FMT";
  WriteFormatFile(file, {{"vName", 80, "名称"}});
  EXPECT_THROW(WriteFormatFile(folder.path / "missing" / "x.FMT", {}), std::runtime_error);
  // A file in its place that cannot be replaced: a folder of that name.
  std::filesystem::create_directories(folder.path / "busy.FMT");
  EXPECT_THROW(WriteFormatFile(folder.path / "busy.FMT", {{"a", 1, "b"}}), std::runtime_error);
  std::vector<TFormatRecord> read;
  ASSERT_TRUE(ReadFormatFile(file, read));
  EXPECT_EQ(read, (std::vector<TFormatRecord>{{"vName", 80, "名称"}}));
  // A file that is not there is answered with false, whereas a failed write throws.
  EXPECT_FALSE(ReadFormatFile(folder.path / "none.FMT", read));
}

TEST(FormatFile, SavingAndLoadingDecisions) {
  // Sort marks are cut before saving, also where they stand behind a group part.
  EXPECT_EQ(RecordToSave("nAmount", 90, "金额↑", Dictionary).Caption, "金额");
  EXPECT_EQ(RecordToSave("nAmount", 90, "组.↓金额", Dictionary).Caption, "组.金额");
  EXPECT_EQ(RecordToSave("vName", 90, "vName", Dictionary).Caption, "客户名称") << "a bare field name";
  // The mark has to go before the caption is compared with the field name, or ↑vName would not be
  // recognised as a bare name.
  EXPECT_EQ(RecordToSave("vName", 90, "↑vName", Dictionary).Caption, "客户名称");
  // Width 0 is stored as it is, so a hidden column is still hidden after loading.
  EXPECT_EQ(RecordToSave("vCity", 0, "城市", Dictionary), (TFormatRecord{"vCity", 0, "城市"}));

  // A stored caption that is just the field name is looked up in the dictionary again on loading;
  // a real one such as 名字 is kept.
  EXPECT_EQ(ColumnFromRecord({"vName", 70, "vName"}, Dictionary), (TFormatRecord{"vName", 70, "客户名称"}));
  EXPECT_EQ(ColumnFromRecord({"vName", 70, "名字"}, Dictionary).Caption, "名字");
  // The marker is matched whatever its case, and the stored width of 70 gives way to 0.
  for (const char* hidden : {"NotVisible", "notvisible", "NOTVISIBLE"})
    EXPECT_EQ(ColumnFromRecord({"vCity", 70, hidden}, Dictionary).Width, 0) << hidden;
  EXPECT_EQ(ColumnFromRecord({"vSecret", 70, "vSecret"}, Dictionary).Width, 0) << "the dictionary hides it";
}

TEST(FormatFile, FileNames) {
  // Slashes of both kinds end the folder part, and the data file keeps its own extension in front
  // of .FMT.
  EXPECT_EQ(FormatFileBaseName("C:/x/y/List.dat", "Moxbel", "F", "G"), "List.dat.FMT");
  EXPECT_EQ(FormatFileBaseName("C:\\x\\y\\List.dat", "Moxbel", "F", "G"), "List.dat.FMT");
  // With no data file the name is made of the other three parts, joined by points.
  EXPECT_EQ(FormatFileBaseName("", "Moxbel", "TWListFm", "KVBDBGridList"), "Moxbel.TWListFm.KVBDBGridList.FMT");
}
