-- A few rows per table, enough to show the silent failures of untranslated T-SQL.
CREATE TABLE Sys_SystemUser(iUserNo INTEGER PRIMARY KEY AUTOINCREMENT, vUserName VARCHAR(40) NOT NULL COLLATE NOCASE,
                            vGroup VARCHAR(100) COLLATE NOCASE);
INSERT INTO Sys_SystemUser(vUserName, vGroup) VALUES ('admin', 'A0'), ('li', 'B1'), ('lily', 'B1'), ('wang', 'C2');

-- li's user row carries an empty role code: it must grant nothing to anybody else.
CREATE TABLE Sys_ActionRight(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vFunctionName VARCHAR(100) COLLATE NOCASE,
                             vGroupID VARCHAR(2) COLLATE NOCASE, vUserName VARCHAR(40) COLLATE NOCASE,
                             vActions VARCHAR(200) COLLATE NOCASE);
INSERT INTO Sys_ActionRight(vFunctionName, vGroupID, vUserName, vActions)
VALUES ('客户', 'B1', NULL, '[Insert]'), ('客户', '', 'li', '[Delete]');

CREATE TABLE Sys_FileBase(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vFileName VARCHAR(200) COLLATE NOCASE,
                          vExt VARCHAR(40) COLLATE NOCASE, vOwner VARCHAR(40) COLLATE NOCASE,
                          bShare FLAG NOT NULL DEFAULT 0, vAllowedUsers VARCHAR(400) COLLATE NOCASE,
                          vDescription VARCHAR(4000) COLLATE NOCASE);
INSERT INTO Sys_FileBase(vFileName, vExt, vOwner, bShare, vAllowedUsers)
VALUES ('A\B', '.rpt', 'li', 0, ',wang,'), ('A\C', '.rpt', 'li', 1, NULL), ('A\D', '.rpt', 'li', 0, NULL);

CREATE TABLE Msg_Message(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vReceiver VARCHAR(40) COLLATE NOCASE,
                         vMessage VARCHAR(400) COLLATE NOCASE, bComplete FLAG NOT NULL DEFAULT 0, dTime DATETIME);

CREATE TABLE Cust_Record(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vTopic VARCHAR(100) COLLATE NOCASE, dDate DATETIME);
INSERT INTO Cust_Record(vTopic, dDate)
VALUES ('late', '2024-03-05 23:00:00'), ('early', '2024-03-06 00:30:00'), ('end of day', '2024-03-06 23:59:59'),
       ('next', '2024-03-07 00:00:00');

CREATE TABLE Sys_Functions(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vFunctionName VARCHAR(100) COLLATE NOCASE,
                           vAllowedUsers VARCHAR(400) COLLATE NOCASE, vAllowedGroups VARCHAR(200) COLLATE NOCASE);
-- Role codes run together, as the rights console stores them (f, g, h), and between commas (i to l).
INSERT INTO Sys_Functions(vFunctionName, vAllowedUsers, vAllowedGroups)
VALUES ('f', ',li,wang,', 'B1C2'), ('g', ',li,', 'B1'), ('h', ',wang,', 'C2'), ('i', NULL, ',A0,B1,'),
       ('j', NULL, ',B1,C2,'), ('k', NULL, ',C2,'), ('l', NULL, NULL);

-- One sale without a customer: the NULL group next to the rollup total.
CREATE TABLE Sales(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vCustomer VARCHAR(40) COLLATE NOCASE, nAmount REAL);
INSERT INTO Sales(vCustomer, nAmount) VALUES ('甲', 10), ('乙', 20), (NULL, 5);
CREATE VIEW View_SQLCube_Sales AS SELECT vCustomer AS 客户, nAmount AS 金额, nAmount * 2 AS 双倍 FROM Sales;

CREATE TABLE Sys_Log(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vOperation VARCHAR(20) COLLATE NOCASE);

CREATE TABLE sys_nav(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vDep VARCHAR(20) COLLATE NOCASE, MainData VARCHAR(60));
INSERT INTO sys_nav(vDep, MainData) VALUES ('01', 'NavSales'), ('03', ''), ('04', 'NoSuchProcedure'), ('04', 'NavSales');
