/*
 * Checks how an operation becomes a row in Sys_Log. The statement text is pinned literally first,
 * and the later test then uses that same builder to say what a recording connection should have
 * received. The remaining tests cover a null or failing connection and host names that yield no
 * address.
 */
#include "zaru/core/operationlog.h"

#include "zaru/core/tests/recordingconnection.h"

#include <gtest/gtest.h>

#include <QSysInfo>

namespace {

TEST(OperationLog, StatementQuotesEveryValue) {
  EXPECT_EQ(TLogManage::InsertStatement("客户管理", "打开", "PC-01", "10.0.0.7", "admin", "客户管理.客户",
                                        "ID=12&Action=EDIT"),
            "insert into Sys_Log( vWindowsName, vOperation, vComputerName, vComputerIP, vLogUserName, "
            "vFunctionName ,vApplink ) values('客户管理','打开','PC-01','10.0.0.7','admin','客户管理.客户',"
            "'ID=12&Action=EDIT' )");
  // A quote in any value stays inside its own literal.
  EXPECT_EQ(TLogManage::InsertStatement("O'Brien's", "关闭", "a'", "", "b'c", "x');drop table Sys_Log;--", "'"),
            "insert into Sys_Log( vWindowsName, vOperation, vComputerName, vComputerIP, vLogUserName, "
            "vFunctionName ,vApplink ) values('O''Brien''s','关闭','a''','','b''c',"
            "'x'');drop table Sys_Log;--','''' )");
}

// The expected statement comes from InsertStatement and NameToIP themselves, so this checks which
// value lands in which column, while the quoting is pinned by the literal test.
TEST(OperationLog, RowCarriesThisComputerAndItsAddress) {
  RecordingConnection connection;
  TLogManage::AddMessage(&connection, "客户", "打开", "admin", "客户管理.客户", "ID=1");
  const std::string computer = QSysInfo::machineHostName().toStdString();
  ASSERT_EQ(connection.statements.size(), 1u);
  EXPECT_EQ(connection.statements[0],
            TLogManage::InsertStatement("客户", "打开", computer, TLogManage::NameToIP(computer), "admin",
                                        "客户管理.客户", "ID=1"));
}

TEST(OperationLog, NeitherAMissingConnectionNorAFailureReachesTheCaller) {
  EXPECT_NO_THROW(TLogManage::AddMessage(nullptr, "客户", "打开", "admin", "", ""));
  RecordingConnection connection;
  // With this set the recorder keeps nothing, so the empty list shows the failure did occur and
  // was swallowed.
  connection.failing = true;
  EXPECT_NO_THROW(TLogManage::AddMessage(&connection, "客户", "打开", "admin", "", ""));
  EXPECT_TRUE(connection.statements.empty());
}

TEST(OperationLog, NameToIPAnswersTheFirstIPv4AddressOrNothing) {
  struct Case {
    const char* host;
    const char* ip;
  };
  // A literal address comes back unchanged, and a name without an address gives an empty string.
  const Case cases[] = {{"localhost", "127.0.0.1"}, {"127.0.0.1", "127.0.0.1"}, {"", ""}, {"...", ""}};
  for (const Case& c : cases) EXPECT_EQ(TLogManage::NameToIP(c.host), c.ip) << c.host;
}

}  // namespace
