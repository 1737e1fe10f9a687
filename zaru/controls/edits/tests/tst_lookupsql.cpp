/*
 * Checks the pure functions behind the lookup list with tables of inputs and expected results,
 * needing neither a server nor a window. The first test covers how a typed text becomes a filter
 * statement, the second where an extra condition goes in a statement, and the third where the list
 * is placed on the screen.
 */
#include "zaru/controls/edits/lookupsql.h"

#include <gtest/gtest.h>

TEST(LookupSql, TheFilterTextDecidesTheColumnSearched) {
  const std::string sql = "select iCustomerNo, vReceiptNo, vCustomerName from Cust_Customer";
  const TLookupFields fields{"iCustomerNo", "vReceiptNo", "vCustomerName"};
  struct Case {
    const char* text;
    const char* statement;
  };
  for (const Case& c : {
           // Letters or Chinese search the value, even with digits mixed in; six digits search the
           // code and five the number. Digits mixed with symbols give no statement.
           Case{"张", " where vCustomerName like '%张%'"},
           Case{"ab", " where vCustomerName like '%ab%'"},
           Case{"O'Neil", " where vCustomerName like '%O''Neil%'"},
           Case{"张1", " where vCustomerName like '%张1%'"},
           Case{"123456", " where vReceiptNo like '%123456%'"},
           Case{"12345", " where iCustomerNo like '%12345%'"},
           Case{"", ""},
           Case{"#-*", ""},
           Case{"12-3", ""},
       }) {
    const std::string expected = *c.statement ? sql + c.statement : std::string();
    EXPECT_EQ(LookupFilterSQL(sql, fields, c.text), expected) << c.text;
  }
  EXPECT_EQ(LookupFilterSQL(sql + " WHERE bDeleted=0", fields, "张"),
            sql + " WHERE bDeleted=0 and vCustomerName like '%张%'");
  // Without a code column six digits fall back to the number.
  EXPECT_EQ(LookupFilterSQL(sql, {"iCustomerNo", "", "vCustomerName"}, "123456"),
            sql + " where iCustomerNo like '%123456%'");
  EXPECT_EQ(LookupFilterSQL(sql, {"", "vReceiptNo", ""}, "张"), "") << "a word needs the value column";
  EXPECT_EQ(LookupFilterSQL(sql, {"", "vReceiptNo", ""}, "123"), "");
}

TEST(LookupSql, AConditionGoesBeforeATrailingOrderBy) {
  struct Case {
    const char* sql;
    const char* joined;
  };
  for (const Case& c : {
           // An order by inside a subquery, a quoted string or a column name does not count as the
           // trailing one.
           Case{"select * from T", "select * from T where C"},
           Case{"select * from T where a=1", "select * from T where a=1 And C"},
           Case{"select * from T order by vName", "select * from T where C order by vName"},
           Case{"select * from T Where x=1\nORDER  BY vName desc", "select * from T Where x=1 And C ORDER  BY vName desc"},
           Case{"select * from (select top 5 * from T order by a) x", "select * from (select top 5 * from T order by a) x where C"},
           Case{"select 'order by' as t from T", "select 'order by' as t from T where C"},
           Case{"select vOrderBy from T", "select vOrderBy from T where C"},
       })
    EXPECT_EQ(AddLookupCondition(c.sql, "C", " where ", " And "), c.joined) << c.sql;
}

TEST(LookupSql, TheListOpensBelowTheEditOrWhereItFits) {
  const QRect screen(0, 0, 800, 600);
  const QSize list(300, 200);
  struct Case {
    QRect edit;
    QPoint at;
  };
  for (const Case& c : {
           // Below the edit is 100 + 24 = 124. From x 600 the list would end at 900, past 800, so
           // x becomes 750 - 300 = 450. From y 474 it would end at 674, so it goes above, at 450 -
           // 200 = 250.
           Case{QRect(100, 100, 150, 24), QPoint(100, 124)},
           Case{QRect(600, 100, 150, 24), QPoint(450, 124)},  // right edge on the edit's
           Case{QRect(100, 450, 150, 24), QPoint(100, 250)},  // above the edit
           Case{QRect(600, 450, 150, 24), QPoint(450, 250)},
           Case{QRect(500, 376, 150, 24), QPoint(500, 400)},  // exactly fits
       })
    EXPECT_EQ(LookupListPlacement(c.edit, list, screen), c.at) << c.edit.x() << "," << c.edit.y();
}
