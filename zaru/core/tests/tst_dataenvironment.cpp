// The field dictionary against the real server through the real Brellin, cached below an
// installation root of the test's own.

#include "zaru/core/dataenvironment.h"

#include "platform/dataset/dataseterror.h"
#include "platform/dataset/field.h"
#include "zaru/core/tests/serversession.h"
#include "zaru/core/tests/tracingconnection.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DataEnvironmentTest : public ServerTest {
 protected:
  DataEnvironmentTest() {
    // The supplier's row comes first, so "first in file order" is not the alphabetical one. The
    // demo's captions make way for the test's own.
    server_.exec("delete from Sys_TableDictionary");
    server_.exec(
        "insert into Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) values "
        "('Cust_Supplier', 'vAddress', '供应商地址', 1, '文本'), "
        "('Cust_Customer', 'vCustomerName', '客户名称', 1, '文本'), "
        "('Cust_Customer', 'vMemo', '', 1, '备注'), "
        "('Cust_Customer', 'vWeb', NULL, 1, '文本'), "
        "('Cust_Customer', 'vOwner', '所有者', NULL, '用户'), "
        "('Cust_Customer', 'vTel', '电话', 0, '文本'), "
        "('Cust_Customer', 'vAddress', '地址', 1, '文本')");
  }
  fs::path cacheFile() const { return scratch_.path / "REDav" / "FldAttr.xml"; }
};

TEST_F(DataEnvironmentTest, CaptionsFollowTheDictionary) {
  TDataEnvironment* dictionary = TDataEnvironment::GetInstance(connection_);
  EXPECT_TRUE(fs::exists(cacheFile()));
  const struct {
    const char* field;
    const char* caption;
  } cases[] = {
      {"vCustomerName", "客户名称"},
      {"VCUSTOMERNAME", "客户名称"},
      {"vMemo", "vMemo"},  // empty caption, shown: its own name
      {"VMEMO", "VMEMO"},
      {"vWeb", "vWeb"},
      {"vOwner", "NotVisible"},  // bDisplay null
      {"vTel", "NotVisible"},
      {"vAddress", "供应商地址"},  // in two tables: the first row
      {"vUnknown", "vUnknown"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dictionary->GetTitleCaption(c.field), c.caption) << c.field;
}

TEST_F(DataEnvironmentTest, FieldExistsLeavesTheDatasetOnItsRow) {
  EXPECT_TRUE(TDataEnvironment::FieldExists("cust_customer", "VTEL"));
  EXPECT_EQ(TDataEnvironment::FieldByName("vFieldDescribe").asString(), "电话");
  EXPECT_TRUE(TDataEnvironment::FieldExists("Cust_Customer", "vAddress"));
  EXPECT_EQ(TDataEnvironment::FieldByName("vFieldDescribe").asString(), "地址");
  EXPECT_EQ(TDataEnvironment::FieldByName("vFieldType").asString(), "文本");
  EXPECT_FALSE(TDataEnvironment::FieldExists("Cust_Contacts", "vTel"));
  EXPECT_FALSE(TDataEnvironment::FieldExists("Cust_Customer\tvTel", ""));
  EXPECT_THROW(TDataEnvironment::FieldByName("vNoColumn"), tarvix::dataset::DataSetError);
}

TEST_F(DataEnvironmentTest, DownloadedOnceThenReadWithoutAConnection) {
  TracingConnection tracer(connection_);
  global_.SetConnection(&tracer);
  TDataEnvironment* first = TDataEnvironment::GetInstance(nullptr);
  EXPECT_EQ(TDataEnvironment::GetInstance(nullptr), first);
  EXPECT_EQ(tracer.statements, std::vector<std::string>{"select * from Sys_TableDictionary"});

  // A new process with the file present asks nobody, and does not see later changes.
  TDataEnvironment::ReleaseInstance();
  server_.exec("update Sys_TableDictionary set vFieldDescribe = '新名称' where vFieldName = 'vCustomerName'");
  global_.SetConnection(nullptr);
  EXPECT_EQ(TDataEnvironment::GetInstance(nullptr)->GetTitleCaption("vCustomerName"), "客户名称");

  // Deleting the file makes the next start download it again.
  TDataEnvironment::ReleaseInstance();
  fs::remove(cacheFile());
  EXPECT_THROW(TDataEnvironment::GetInstance(nullptr), std::runtime_error);
  global_.SetConnection(connection_);
  EXPECT_EQ(TDataEnvironment::GetInstance(nullptr)->GetTitleCaption("vCustomerName"), "新名称");
}

TEST_F(DataEnvironmentTest, TheFolderIsFoundWhateverItsLetterCase) {
  fs::create_directories(scratch_.path / "REDAV");
  TDataEnvironment::GetInstance(nullptr);
  EXPECT_TRUE(fs::exists(scratch_.path / "REDAV" / "FldAttr.xml"));
  EXPECT_FALSE(fs::exists(scratch_.path / "REDav"));
  EXPECT_EQ(TDataEnvironment::LocalFileName(), scratch_.path / "REDAV" / "FldAttr.xml");
}

TEST_F(DataEnvironmentTest, ADamagedFileIsFetchedAgain) {
  TDataEnvironment::GetInstance(nullptr);
  TDataEnvironment::ReleaseInstance();
  fs::resize_file(cacheFile(), fs::file_size(cacheFile()) / 2);
  EXPECT_EQ(TDataEnvironment::GetInstance(nullptr)->GetTitleCaption("vCustomerName"), "客户名称");
  TDataEnvironment::ReleaseInstance();
  EXPECT_EQ(TDataEnvironment::GetInstance(nullptr)->GetTitleCaption("vTel"), "NotVisible");

  // Damaged with nobody to ask: the first use fails, the file stays for a later try.
  TDataEnvironment::ReleaseInstance();
  fs::resize_file(cacheFile(), 10);
  global_.SetConnection(nullptr);
  EXPECT_THROW(TDataEnvironment::GetInstance(nullptr), std::runtime_error);
  EXPECT_TRUE(fs::exists(cacheFile()));
}

}  // namespace
