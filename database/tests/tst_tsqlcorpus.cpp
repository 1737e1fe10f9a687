// Every SQL text the system sends, with its blanks filled by sample values, translates and
// prepares on the real schema: a construct the translator misses or a column the schema lacks
// shows up here rather than as a failed request.
#include "database/databasefile.h"
#include "database/functionregistry.h"

#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/tsqltranslator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace tarvix::db;

namespace {

// A report view an administrator would create through the report script page, and a numbered
// document table of the kind a configured function brings.
const char* kConfigured = "CREATE VIEW View_SQLCube_Sales AS SELECT vCustomerName AS 客户, vCustomerKind AS 类别, "
                          "iCustomerNo AS 金额, dCreateDate AS 日期, iCustomerNo AS U_客户编号 FROM Cust_Customer; "
                          "CREATE TABLE Doc_Order(iNo INTEGER PRIMARY KEY AUTOINCREMENT, vReceiptNo VARCHAR(50))";

// Each entry is one whole request text and may hold several T-SQL statements with no separator
// between them. Adjacent literals are joined by the language and only a comma ends an entry, so a
// forgotten comma merges two requests into one. The texts are prepared but not run: sample values
// such as '客户' need no matching row, and a delete or truncate here leaves the tables alone. Tables
// and columns do have to exist, either in the schema or in kConfigured, which supplies
// View_SQLCube_Sales and Doc_Order. A new text is covered as soon as it is added.
const char* const kCorpus[] = {
    // client framework core
    "SELECT iNo, vGroupID, vGroupName FROM Sys_Group ORDER BY vGroupID",
    "Select vCode, vDepartment, vManager, vSuperior from Dic_Department Order by vCode",
    "Select iUserNo, vUserName, vName, vDepartCode, vDepartment,vGroup,bIsUse from Sys_SystemUser Order by iUserNo",
    "SELECT * FROM Sys_MenuManage WHERE bVisible = 1 order by vCode",
    "select * from View_Sys_UserProperties where  charindex(vUserCode, '0102' )=1 ",
    "select * from Sys_TableDictionary",
    "select vKeyName,vKeyValue from sys_options",
    "SELECT * FROM Sys_Options",
    "select * from Sys_Options where vKeyName='CompanyCustomerNo'",
    "Update Sys_options set vKeyValue= '上海' where vKeyName='City'",
    "update sys_options set vKeyValue='是' where vKeyName='CustomMenu'",
    "SELECT * FROM Doc_Order WHERE vReceiptNo = 'DD-20240305-001' AND iNo <> 0",
    "Insert into Sys_options (vKeyName,vKeyValue,vUserID) Values ('City','上海','01')",
    "select * from sys_ReceiptNoSetting where vReceiptName='客户'",
    "Insert into sys_ReceiptNoSetting (vReceiptName,vMark ,vTime,iLength,vGenDate,iCurrentValue ) Values "
    "('客户','KH','YYYYMMDD','3','','0')",
    "Update sys_ReceiptNoSetting set vMark= 'KH', vTime= 'YYMMDD', iLength= 4, iCurrentValue= 0 where "
    "vReceiptName='客户'",
    "SELECT COUNT(*) FROM Sys_Group",
    "select * from Sys_Functions",
    "SELECT iUserNo FROM sys_SystemUser WHERE vUserName = 'ADMIN'",
    "INSERT INTO Sys_Group (vGroupName, vDescript, vGroupID, vAllowedUsers) VALUES ('管理员组2','管理员','A9',',1,')",
    "SELECT * FROM Sys_Functions WHERE (bShare=1 or CHARINDEX(',li,' ,vAllowedUsers)>0 or "
    "dbo.intersectstr(vAllowedGroups,'B1' )>0)",
    "SELECT vGroupID  FROM Sys_Group  WHERE vAllowedUsers LIKE '%,li,%' ORDER BY vGroupID ",
    "SELECT * FROM Sys_Functions WHERE (1 <> 1) OR(1<>1 OR (vAllowedGroups LIKE '%B1%') ) OR (vAllowedUsers LIKE "
    "'%,3,%')",
    " SELECT vActions FROM Sys_ActionRight WHERE vFunctionName = '客户' and (charindex(vGroupID,'A0B1')>0  OR "
    "vUserName='li')",
    "Select * from WF_FlowSetup where vReceiptType='客户'",
    " Select * from Doc_Order Where iNo=1 And vReceiptNo like 'DD-2024%'",
    "select * from Dic_PhoneKind",
    "select * from Cust_Customer where  ((1=1)  or (vOwner='li')  or charindex(',li,',vAllowedUsers )>0   or "
    "dbo.intersectstr(vAllowedGroups,'B1' )>0   or dbo.DepControl( vOwner,'li' ) >0 )",
    "Insert into Msg_Message (iPosition, vSender, vReceiver, vMessage, vApp, iColor,bImmediate, dTime, vOwner) Values "
    "(4,'li','wang','请审批','app://Cust?Action=EDIT',25,0,'2024-03-05 10:00:00','li')",
    "insert into Sys_Log( vWindowsName, vOperation, vComputerName, vComputerIP, vLogUserName, vFunctionName, vApplink "
    ") "
    "values('客户','打开','PC-1','10.0.0.1','li','客户','app://Cust' )",
    // application server
    "select top 1 * from Cust_Customer where iCustomerNo = 5",
    "SELECT * FROM Cust_Customer",
    "insert into Cust_Channel(vCustomerName) values ('渠道')\nselect SCOPE_IDENTITY()",
    "select iNo,vReceiptType, vCheckField from Sys_CheckInput where vTableName = 'Cust_Customer' and bRecordEdit=1",
    " Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor) Values "
    "('客户','Cust_Customer','vTel',5,'1','2','li') Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, "
    "iKeyvalue, vValue, vValueEdit, vEditor) Values ('客户','Cust_Customer','vFax',5,'3','4','li')",
    "select top 0 * from Cust_Customer",
    "select * from Cust_PhoneBook where iCustomerNo = 5",
    " Select * from Cust_Customer where iCustomerNo = 5",
    " Delete from Cust_Customer where iCustomerNo = 5 Delete from Cust_PhoneBook where iCustomerNo = 5",
    "Select top 0 * from Sys_RecordDelete",
    " SELECT * FROM Msg_Message where bComplete = 0  AND (dTime is NULL OR GetDate() > dTime)",
    "Select Count(*) from (select * from Cust_Customer) a where  1=1  AND vOwner='li'",
    // connection provider
    "Select vFileName from Sys_Filebase Where vFileName + vExt= 'A\\B.rpt'",
    "Select vOwner,imgFileData from Sys_Filebase Where vFileName + vExt='A\\B.rpt'",
    "Update Sys_FileBase set bShare=1,vAllowedUsers=',li,',vDescription='x' Where vFileName+vExt = 'A\\B.rpt'",
    "select vOwner,bShare,vAllowedUsers,vDescription from Sys_FileBase where vFileName+vExt = 'A\\B.rpt'",
    "insert into Cust_Channel(vCustomerName) values ('渠道') SELECT SCOPE_IDENTITY() AS 'IDENTITY' ",
    "Update Sys_Filebase set imgFileData = :x where vFileName + vExt= 'A\\B.rpt'",
    " Select imgFileData from Sys_FileBase Where vFileName+vExt='A\\B.rpt'",
    "Select 1 as Count from Sys_Filebase Where vFileName + vExt= 'A\\B.rpt'",
    "insert into Sys_FileBase(vFileName, vExt,vOwner) values ('A\\B','.rpt','li')",
    " Insert into Sys_RecordDelete(vTableName, iKeyvalue, vValue, vUserName) Values ('Cust_Customer',4,'{}','li') "
    "Update Cust_Customer Set bDeleted = 1 Where iCustomerNo = 4",
    " Insert into Sys_RecordDelete(vTableName, iKeyvalue, vValue, vUserName) Values ('Cust_Channel',4,'{}','li') "
    "Delete from Cust_Channel where iCustomerNo = 4",
    "select vAllowedUsers from Sys_FileBase where vFileName+vExt='A\\B.rpt'",
    "update Sys_FileBase set vAllowedUsers=',li,wang,' where vFileName+vExt in ('A\\B.rpt')",
    "select bShare from Cust_Customer where iCustomerNo in (1,2)",
    "update Sys_FileBase set bShare=0 where vFileName+vExt='A\\B.rpt'",
    "update Cust_Customer set vOwner='wang' where iCustomerNo in (1,2)",
    "update Cust_Customer set vAllowedUsers=',li,' where iCustomerNo in (1,2)",
    "update Cust_Customer set bShare=1 where iCustomerNo in (1,2)",
    "select * from Cust_Customer where ((bShare=1) or (vOwner='li') or charindex(',li,',vAllowedUsers )>0 or "
    "dbo.intersectstr(vAllowedGroups,'B1' )>0 or dbo.DepControl(vOwner,'li' )>0 )",
    // client shell
    // lookup edit: value search, and the number search on an integer column
    "Select iCustomerNo, vCustomerName from Cust_Customer where vCustomerName like '%华%'",
    "Select iCustomerNo, vCustomerName from Cust_Customer where vOwner='li' and iCustomerNo like '%12%'",
    // client shell
    "SELECT iNo, vFilePath, vFileName, vVersion, dFileDate FROM Sys_ClientUpdate WHERE vDepartment IS NULL OR "
    "vDepartment "
    "= '' OR vDepartment='销售部'",
    "update Sys_SystemUser set vPassword='new' where vPassword='old' and vUsername='li'",
    " Select imgFile from Sys_ClientUpdate Where iNo=1",
    " Update Sys_Options set vKeyValue='是' where vKeyName='TransRecord' ",
    " insert into Sys_Options (vKeyName,vKeyValue) values ('SMSControl','否') ",
    // business forms
    "Select * From Sys_Functions where vFunctionName = '客户'",
    "Select * from Sys_CheckInput where vReceiptType='客户' and vTableName='Cust_Customer'",
    "Select * from Sys_PageControl Where vReceiptType= '客户'",
    "Select * from Cust_Contacts where  1=1  AND iCustomerNo='1'",
    "Select Caption, Hint, bSignExcel from Sys_Popupmenu where vFunctionName='客户' and (bShare=1 or vAllowedUsers "
    "like "
    "'%li,%' or dbo.IntersectStr('A0B1',vAllowedGroups)>0) order by vCode",
    "Select * from Sys_CheckInput where vTableName='Cust_Customer'",
    " Select top 1 vOwner FROM Cust_Customer Where vCustomerName like '%华%'",
    " Select iCustomerNo From (SELECT * FROM Cust_Customer) a where  1=1 ",
    "Select * from (SELECT * FROM Cust_Customer) a where vCity='北京'",
    "Select vCustomerName, vOwner From Cust_Customer Where vCustomerName = '甲' AND bDeleted = 0  AND iCustomerNo <> 3",
    "Select 1 from Sys_CustomerTrans where (vCustomerType1='客户' and iCustomerNo1= 1 and vCustomerType2='供应商' ) or "
    "( vCustomerType1='供应商' and iCustomerNo2= 1 and vCustomerType2='客户' )",
    "Insert into Sys_CustomerTrans (vCustomerType1, iCustomerNo1, vCustomerType2, iCustomerNo2, dDate) values "
    "('客户',1,'供应商',2, Getdate()) ",
    "Select iNo, vKind, vFileName, vTopic, dDate, vVersion From Doc_FTP Where vMainKind= '客户' AND iCustomerNo=1",
    "Select * From WF_SignRecord where vReceiptType = '客户' and iReceiptNo= 1",
    "UPDATE Cust_Record SET vSignUsers='审批=li' where iNo=1",
    "SELECT vReceiptType, vKeyField, vCaption, iWidth, bReadOnly, bShow FROM Sys_initCols WHERE vReceiptType = '客户'",
    "Select * from Cust_PhoneBook where iContactNo=1 Order by iRowNo",
    "select * from Cust_Customer where iCustomerNo in (Select iCustomerNo from Cust_Customer where vCustomerName like "
    "'%甲%')",
    "select * from Cust_Record where DateDiff(d,dDate,'2024-03-05' )=0",
    "select * from Cust_Record where DateDiff(d,dDate,GetDate())<= 7",
    "select * from Cust_Record where dDate between '2024-03-01' and '2024-03-05 23:59:59'",
    // the rest of the quick-search operator templates
    "select * from Cust_Customer where vCustomerName like '%华%'",
    "select * from Cust_Customer where vCustomerName not like '%华%'",
    "select * from Cust_Customer where vCustomerKind= '重要客户'",
    "select * from Cust_Customer where vCustomerKind<> '重要客户'",
    "select * from Cust_Customer where vMemo= ''",
    "select * from Cust_Customer where vMemo<> ''",
    "select * from Cust_Customer where iCustomerNo= 5",
    "select * from Cust_Customer where iCustomerNo> 5",
    "select * from Cust_Customer where iCustomerNo< 5",
    "select * from Cust_Customer where iCustomerNo>= 5",
    "select * from Cust_Customer where iCustomerNo<= 5",
    "select * from Cust_Customer where iCustomerNo<> 5",
    "select * from Cust_Customer where bShare=1",
    "select * from Cust_Customer where bShare=0",
    "select * from Cust_Record where dRemindDate IS NULL ",
    // a stored bookmark: its conditions joined after the list's own
    "select * from Cust_Customer where  1=1  and (vCustomerName like '%华%' OR DateDiff(d,dCreateDate,GetDate())<= 30 "
    ")",
    "select * from Cust_Customer where  dbo.strToPY(vCustomerName) LIKE '%zs%'",
    "Select vProductType from Dic_ProductType where vReceiptType = '客户' order by vProductType",
    " Select iCustomerNo From Cust_Customer Where iCustomerNo in (1,2) and (vOwner='li' or bShare=1 or "
    "charindex('A0','A0;B1')>0 )",
    "Insert into Sys_RecordEdit(vReceiptType, vTableName, vCheckField, iKeyvalue, vValue, vValueEdit, vEditor, "
    "dEditDate)  "
    "Select '客户','Cust_Customer', 'vOwner', iCustomerNo, vOwner,'wang', 'li',  Getdate() From Cust_Customer Where "
    "iCustomerNo in (1,2)",
    " Update Cust_Customer Set vAllowedUsers =  vAllowedUsers +',li,' Where iCustomerNo in (1,2 )",
    " Update Cust_Customer Set vOwner = 'wang' Where iCustomerNo in (1,2) and (vOwner='li' or bShare=1 or "
    "charindex('A0','A0;B1')>0 )",
    " Update Cust_Customer Set vAllowedUsers = ',wang,' Where iCustomerNo in (1,2 )",
    " Update Cust_Customer Set bShare =  0  Where iCustomerNo in (1,2 )",
    " Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel ",
    // pickers: the filtered lookup (also by a number column), its count, the detail rows, the channel filter
    " Select * from ( Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel ) f  Where 名称 like '%直%'",
    " Select * from ( Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel ) f  Where 编号 like '%1%'",
    " select Count(*) from ( Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel ) a ",
    "Select * From (select vContact, vPhoneKind, vPhoneNumber, iCustomerNo from Cust_PhoneBook) d Where "
    "iCustomerNo='1'",
    " Select iCustomerNo 编号, vCustomerName 名称 From Cust_Channel  where vCustomerName like '%直%'",
    "select vFileName, vDescription from Sys_FileBase where vExt='.st_Cust' and (bShare=1 or vOwner='li' or "
    "charindex(';li;',';'+ vAllowedUsers)>0 ) order by vFileName",
    "SELECT COUNT(*) FROM Sys_FileBase WHERE vFileName + vExt = 'a.st_x' AND vFileName + vExt <> 'b.st_x'",
    "Update sys_FileBase set vFileName='新' where vFileName='旧' AND vExt='.st_Cust'",
    "delete sys_FileBase where vFileName+vExt='A\\B.st_Cust'",
    // report plug-in
    "select top 0 * from View_SQLCube_Sales",
    "SELECT t.text FROM sysobjects a INNER JOIN syscomments t ON a.id = t.id WHERE a.xtype = 'v' AND a.name = "
    "'View_SQLCube_Sales'",
    "select distinct dbo.GroupDate(日期,'按月') as f1 from (select * from View_SQLCube_Sales) v  where 1=1 order by f1",
    "select distinct 类别 from (select * from View_SQLCube_Sales) v  where 1=1",
    "Select isnull(客户,'合计') as 客户,sum(金额) as [金额.合计#金额],sum( case when 类别='重要客户' then 金额 else 0 "
    "end ) as "
    "[金额.重要客户#金额.类别] from (select * from View_SQLCube_Sales) v  group by 客户 with rollup order by "
    "[金额.合计#金额]  "
    "desc",
    "Select isnull(客户,'合计') as 客户,sum(金额) as [金额.合计#金额], sum( case when "
    "dbo.GroupDate(日期,'按月')='2024-03' "
    "then 金额 else 0 end ) as [金额.2024-03#e] from (select * from View_SQLCube_Sales) v  where 1=1 group by 客户 "
    "with "
    "rollup order by [金额.合计#金额]  desc",
    "Select 客户,类别,sum(金额) as 金额 from (select * from View_SQLCube_Sales) v  where 1=1 group by 客户,类别 order "
    "by 金额 "
    "desc",
    "Select dbo.GroupDate(日期,'按季' ) as 日期,sum(金额) as 金额 from (select * from View_SQLCube_Sales) v where 1=1 "
    "group by dbo.GroupDate(日期,'按季') order by 日期 desc",
    "select isnull(客户,'合计') as 客户,sum(金额) as 金额,round(cast(sum(金额)*100 as float)/2000,2) as 百分比 from "
    "(select * from View_SQLCube_Sales) v where 1=1 and abs(金额)>0 group by 客户 with rollup order by 百分比 desc",
    "select 客户,金额,日期 from View_SQLCube_Sales Where  客户='甲' and 类别='重要客户'",
    "select 客户,金额,日期 from (select * from View_SQLCube_Sales) v  Where  dbo.GroupDate(日期,'按月')='2024-03' and "
    "类别='重要客户'  Order by 日期",
    " select Name from sysobjects where xtype='V' and name like 'View_SQLCube_%' ",
    " Select vRelationName+'='+vApplink + '|' + vKeyField  From Sys_ReportRelation ",
    "select U_客户编号 from View_SQLCube_Sales Where  客户='甲'",
    "update sys_FileBase  set vFileName='新报表' where vFileName+vExt='旧报表.rpt'",
    "select distinct 客户 from (select * from View_SQLCube_Sales) v ",
    "select distinct 类别 from View_SQLCube_Sales",
    "Select vFileName, vDescription from Sys_FileBase where vExt='.rpt' and ( vOwner='li' or bShare=1 or "
    "charindex(',li,',vAllowedUsers)>0 ) order by vFileName",
    "select 客户,金额 from (select * from View_SQLCube_Sales) v where  ( 1=0 or 客户='甲' ) and  日期>='2024-03-01' "
    "and "
    "日期<'2024-04-01' and 1=1",
    "select 客户,金额 from (select * from View_SQLCube_Sales) v  Where  类别='重要客户' and  日期>='2024-01-01' and "
    "日期<'2024-02-01' ",
    // dictionary and administration plug-ins
    "update sys_TableDictionary set iLabelLeft=1, iLabelTop=2, iLabelWidth=3, iLabelHeight=4, iEditLeft=5, iEditTop=6, "
    "iEditWidth=7, iEditHeight=8 where vTablename='Cust_Customer' and vFieldName='vTel'",
    "select * from Dic_PositionRole where vType= '客户'",
    "delete from Dic_PhoneKind where iNo=3",
    "select vDictTableName,vDictTableCaption from Dic_DictEditor WHERE (bShare=1 or charindex(',li,',','+vAllowedUsers "
    "+',')>0 or dbo.intersectstr(vAllowedGroups,'B1' )>0) ORDER BY vDictTableCaption",
    "SELECT * FROM Sys_Group where iNo= 1",
    "SELECT vGroupID, vGroupName FROM Sys_Group ORDER BY vGroupID",
    "SELECT vCode, vDepartment FROM Dic_Department ORDER BY vCode",
    "SELECT * FROM Sys_Group  WHERE vGroupName = '销售'",
    "SELECT vGroupID FROM Sys_Group  WHERE vGroupID = 'A1'",
    "SELECT * FROM Sys_Group WHERE vGroupName = '销售' AND iNo <> 1",
    "SELECT vUserName FROM sys_SystemUser WHERE iUserNo = 1",
    "SELECT vGroupID FROM Sys_Group WHERE iNo = 1",
    "SELECT vGroup FROM sys_SystemUser WHERE iUserNo = 1",
    "SELECT * FROM Sys_Functions WHERE bVisible = 1 ",
    "select a.* from Sys_ActionRight a INNER JOIN Sys_Functions f ON a.vFunctionName=f.vFunctionName where a.vGroupID "
    "='B1' and f.vAlias like '业务.%'",
    " UPDATE Sys_Functions SET vAllowedUsers=B.vAllowedUsers  FROM Sys_Functions AS C,    (    SELECT A.vFunctionName, "
    "         Replace(A.vAllowedUsers, ',li,', ',') AS 'vAllowedUsers'     FROM Sys_Functions AS A     WHERE "
    "vAllowedUsers LIKE '%li%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedUsers LIKE '%li%'  AND "
    "C.vFunctionName IN ('客户')",
    " UPDATE Sys_Functions SET vAllowedGroups=B.vAllowedGroups  FROM Sys_Functions AS C,    (    SELECT "
    "A.vFunctionName, "
    "         Replace(A.vAllowedGroups, 'B1', '') AS 'vAllowedGroups'     FROM Sys_Functions AS A     WHERE "
    "vAllowedGroups LIKE '%B1%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedGroups LIKE '%B1%'  "
    "AND "
    "C.vFunctionName IN ('客户')",
    " UPDATE Sys_Functions SET vAllowedGroups=B.vAllowedGroups  FROM Sys_Functions AS C,    (    SELECT "
    "A.vFunctionName, "
    "Replace(A.vAllowedGroups, ',B1,', ',') AS 'vAllowedGroups'     FROM Sys_Functions AS A     WHERE vAllowedGroups "
    "LIKE "
    "'%,B1,%'   ) AS B  WHERE B.vFunctionName=C.vFunctionName   AND C.vAllowedGroups LIKE '%,B1,%'",
    "Delete FROM Sys_ActionRight Where vGroupID='B1'",
    "update Sys_Functions set vAllowedUsers=replace(vAllowedUsers,',li,',',') WHERE charindex(',li,',vAllowedUsers)>0",
    "truncate table Sys_Log",
    "SELECT vUserName FROM sys_SystemUser where bIsUse = 0",
    "Select vReceiptName FROM Sys_ReceiptNoSetting WHERE iNo <> 1 and vMark='KH'",
    "Select vFieldChoices from Sys_CheckInput where vReceiptType='R' and vControlName='ComboFunctionName'",
    "select * from View_Sys_Functions",
    // customer plug-in
    "SELECT vShortName 简称, vCustomerName 名称, vOwner 拥有者,iCustomerNo 编号 FROM Cust_Customer Where vCustomerName "
    "like '%甲%' OR vShortName like '%甲%'",
    "Select Count(*) from Cust_Customer Where iCustomerNo in (1,2)",
    "SELECT vPhoneKind FROM Dic_PhoneKind",
    "SELECT vPositionRole FROM Dic_PositionRole where vType='客户'",
    "SELECT vContact FROM Cust_Contacts WHERE vType='客户' AND iCustomerNo = 1",
    "Select vCustomerName 名称,vCustomerKind 类别,iCustomerNo 编号 from Cust_Supplier",
    " Select * from Cust_Supplier Where iCustomerNo=1",
    "Select vPhoneNumber from Cust_PhoneBook where iCustomerNo =1 and vContact = '张' and vPhoneKind in "
    "('手机','电话')",
    " SELECT MAX(ISNULL(g.iCustCount,0)) FROM Sys_Group g  INNER JOIN Sys_SystemUser s ON  CharIndex(g.vGroupID, "
    "s.vGroup) "
    "> 0 WHERE s.vUserName='li'",
    "Select Count(*) from Cust_Customer Where vOwner='li'",
    // procedures: parsed into calls
    "EXEC GetReceiptNo '客户'",
    "Exec SP_Sys_UserLogin 'admin','','PC-1','00-11-22-33-44-55'",
    " Exec AutoTaskCount 'li','客户','Cust_Customer' ",
    "Exec CheckCanDelete '客户',12",
    " EXEC SP_TransDataObjects '客户',5,'供应商',9 ",
    " Exec SP_SendSMS '客户','Cust_Customer','你好',-1,0,'1,2','li'",
    " Exec SP_SendSMS '客户','Cust_Customer','你好',-1,-1,' Select iCustomerNo From (SELECT * FROM Cust_Customer) a "
    "Where "
    " 1=1 ','li'",
    "Exec CheckUserData 'wang'",
    "declare  @p varchar (20)  select @P=vDep from sys_nav where vDep='01' if (@p is null or @p='') select null as "
    "未设置 "
    "else exec @p  @user='01' ,@name='李', @vDep='销售部'",
    "declare  @p varchar (20)  select @P=vDep from sys_nav where vdep='01' if (@p is null or @p='') select null as "
    "未设置 "
    "else exec @p  @user='01' ,@name='李', @vDep='销售部'",
};

// Holds one database for the whole suite, because building the schema is the costly part and
// preparing statements does not change it. Setup makes the folder, opens the database in it and
// adds the configured objects; teardown closes the connection and then removes the folder. A test
// added here that writes rows or alters tables would be seen by the tests that run after it.
class Corpus : public testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite and before a fixture object
    // exists, so it can reach only static members. The steps depend on their order: the folder has
    // to be empty and present before the database is opened, and the connection has to be open
    // before the configured objects can be created.
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time in separate folders.
        // Process 4711, for example, works in tarvix_corpus_4711 below the system's temporary
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("tarvix_corpus_" + std::to_string(::getpid()));
        // A run that was cut short leaves its folder behind, and the system may give the same
        // process id out again. Without this step openDatabase would find the old file, and the
        // CREATE VIEW in kConfigured would fail because the view is already there. If the folder
        // does not exist, remove_all does nothing and reports no error.
        std::filesystem::remove_all(folder_);
        // Comes after the removal, which deletes the folder itself and not just what is in it.
        std::filesystem::create_directories(folder_);
        // The empty folder makes openDatabase build the real schema, which is what the corpus is
        // checked against. SQLite resolves function names while it prepares a statement, so the
        // functions that the translated texts call have to be known on this very connection.
        // release() hands ownership to the static pointer, and from here on TearDownTestSuite has
        // to delete it. If opening throws, the assignment does not happen and the pointer stays
        // null.
        connection_ = tarvix::database::openDatabase(tarvix::database::databaseSettings(folder_)).release();
        // Goes straight to the connection and not through translateTsql, so kConfigured has to be
        // written in SQLite's own SQL, as its AUTOINCREMENT key shows. SQLite does not resolve the
        // columns of a view when it is created, only when a statement uses it. A column of
        // Cust_Customer misspelt in kConfigured would therefore show up as a failure of the report
        // texts in the corpus and not here.
        connection_->execute(kConfigured);
    }
    // Called once, after the last test of the suite. No prepared statement is still open by then,
    // because the test keeps none of those it prepares.
    static void TearDownTestSuite()
    {
        // Closes the database before its folder is removed, so that SQLite does not lose its files
        // while it still has them open. The pointer is null if opening failed in setup, and
        // deleting a null pointer does nothing.
        delete connection_;
        // Takes the database file with it, along with whatever SQLite has placed beside it.
        std::filesystem::remove_all(folder_);
    }
    // Static because setup and teardown are static and GoogleTest makes a new fixture object for
    // each test. Being inline as well, it needs no separate definition outside the class. It is
    // empty until setup fills it in, and teardown relies on the same value to find what it has to
    // remove.
    static inline std::filesystem::path folder_;
    // An owning raw pointer: setup takes it out of the smart pointer that openDatabase returns,
    // and teardown deletes it. Tests may use it but must not delete it or keep it beyond the
    // suite. As a raw pointer it is not destroyed at program exit, so the moment of closing is
    // fixed by teardown and not by the order in which static objects are destroyed.
    static inline Connection* connection_ = nullptr;
};

// Sends each corpus text through the two steps that can reject it before a row is touched:
// translation from T-SQL, then preparation by SQLite on the real schema. The first finds
// constructs that the translator does not know, the second finds wrong SQL and names that the
// schema lacks. Results are not compared, so a text that is translated into valid SQL with another
// meaning still passes; that has to be tested elsewhere.
TEST_F(Corpus, EveryTextTranslatesAndPreparesOnTheSchema)
{
    // One test walks the whole array, so a text needs no test of its own, and the failure message
    // has to say which one broke.
    for (const char* text : kCorpus) {
        // The try block is inside the loop, so a text that throws is recorded and the next one
        // still gets its turn. One run can thus list several broken texts, which helps after a
        // change to the translator or the schema.
        try {
            // One text can yield more than one statement. The entry that deletes customer 5, for
            // instance, goes on with a second Delete for Cust_PhoneBook in the same string, and
            // both have to be translated. The result is kept in a local variable because the loop
            // below refers to the statements inside it.
            const Translation t = translateTsql(text);
            // Without this check a text that the translator dropped entirely would pass, since the
            // loop below would have nothing to prepare. It is a fatal assertion and not an
            // exception: it returns from the test at once, so the texts after this one are not
            // tried in that run.
            ASSERT_FALSE(t.statements.empty()) << text;
            // The statements of a text are checked one by one against the same unchanged schema.
            // Since none of them is run, a later statement cannot count on a table or column that
            // an earlier one would have created.
            for (const auto& s : t.statements) {
                // A procedure call is not passed to SQLite, so there is nothing to prepare. For
                // entries such as "EXEC GetReceiptNo '客户'" the test shows only that the text is
                // parsed into a call; it does not show that a procedure of that name exists or
                // accepts these arguments. Other statements of the same text are still prepared.
                if (s.isProcedure())
                    continue;
                // Preparing compiles the statement and looks up its tables, columns and functions,
                // but runs nothing. The select from Dic_Department, for example, fails here if the
                // table has no vSuperior. Spellings such as Sys_options and Sys_Options both work,
                // because SQLite ignores ASCII case in names, and the parameter :x needs no value
                // yet. The returned statement is dropped at once. Whether a value fits its column
                // or a constraint is not seen at this point.
                connection_->prepare(s.sql);
                // A statement may carry a second SQL text beside its main one, and an empty string
                // means that it has none. The second text is prepared too, because an error in it
                // would otherwise stay hidden while the main statement passes.
                if (!s.probeSql.empty())
                    connection_->prepare(s.probeSql);
            }
        } catch (const std::exception& e) {
            // Reports the T-SQL text as it stands in kCorpus, so the entry can be found by
            // searching for it, followed by the reason on a line of its own. Errors from
            // translation and from preparation both end here, and the wording of the reason tells
            // them apart. The failure is not fatal, so the loop goes on with the next text, but
            // the remaining statements of this one are skipped.
            ADD_FAILURE() << text << "\n  " << e.what();
        }
    }
}

} // namespace
