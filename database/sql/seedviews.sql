-- The demo's report views, in T-SQL as administrators write them. They are made through the
-- translator, so the catalogue keeps this text for the reports that read it.
CREATE VIEW View_SQLCube_客户跟进 AS
SELECT r.vSeller AS 业务员, r.vTopic AS 跟进方式, c.vCity AS 城市, r.dDate AS 跟进日期,
       r.iCustomerNo AS 客户编号, 1 AS 次数
FROM Cust_Record r INNER JOIN Cust_Customer c ON r.iCustomerNo = c.iCustomerNo
WHERE r.vType = '客户' AND r.bDeleted = 0
