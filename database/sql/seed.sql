-- Demo data for a new database. Applied together with the schema in one transaction.
-- Demo logins (change the passwords before real use):
--   admin   / admin    系统管理员, role A0, department 01
--   manager / manager  销售经理, role B0, department 02, manages department 02 and below
--   sales   / sales    销售员,   role B1, department 0201

-- Roles; A0 is the administrators' role.
INSERT INTO Sys_Group (vGroupID, vGroupName, vDescript, vAllowedUsers, iCustCount) VALUES
  ('A0', '系统管理员', '全部功能与数据', ',admin,', 0),
  ('B0', '销售经理', '管理本部门及下级部门的客户', ',manager,', 0),
  ('B1', '销售人员', '管理自己的客户', ',sales,', 500);

INSERT INTO Dic_Department (vCode, vDepartment, vManager, vSuperior) VALUES
  ('01', '总经办', 'admin', 'admin'),
  ('02', '销售部', 'manager', 'admin'),
  ('0201', '销售一部', 'manager', 'manager'),
  ('0202', '销售二部', 'manager', 'manager'),
  ('03', '财务部', 'admin', 'admin');

INSERT INTO Sys_SystemUser (vUserName, vName, vPassword, vDepartCode, vDepartment, vGroup,
                            vControlDepart, bIsUse, vPosition, vMobile, vMail) VALUES
  ('admin', '系统管理员', 'admin', '01', '总经办', 'A0', '01;02;03', 0, '管理员', '', ''),
  ('manager', '李经理', 'manager', '02', '销售部', 'B0', '02', 0, '销售经理', '13800000001', ''),
  ('sales', '张销售', 'sales', '0201', '销售一部', 'B1', '', 0, '销售员', '13800000002', '');

-- Options read by the clients, each with the value its readers assume when it is missing.
INSERT INTO Sys_Options (vKeyName, vKeyValue, vUserID) VALUES
  ('CustomMenu', '否', 'admin'),
  ('ShowAlartMsg', '是', 'admin'),
  ('PageSizeItems', '', 'admin'),
  ('AutoTaskCount', '否', 'admin'),
  ('DeleteAfterTrans', '否', 'admin'),
  ('TransRecord', '否', 'admin'),
  ('TransDate', '否', 'admin'),
  ('SMSType', 'DB', 'admin'),
  ('SMSControl', '否', 'admin'),
  ('SMSCharControl', '500', 'admin'),
  ('SMSOrgAddr', '', 'admin'),
  ('WebSite', '', 'admin'),
  ('CompanyName', '', 'admin'),
  ('City', '', 'admin'),
  -- The own company as a party: its Cust_Customer number (0 = not entered) and name.
  ('CompanyCustomerNo', '0', 'admin'),
  ('CompanyCustomerName', '', 'admin');

-- The action columns of the rights console, name=caption: the names are the toolbar hints the
-- record windows test against a user's granted actions. Without them nothing could be granted.
INSERT INTO Sys_Options (vKeyName, vKeyValue, vUserID) VALUES
  ('ActionRights', 'Insert=新增;Edit=修改;Delete=删除;Print=打印', 'admin');

INSERT INTO Sys_ReceiptNoSetting (vReceiptName, vTableName, vMark, vTime, vLink, iLength,
                                  vGenDate, iCurrentValue) VALUES
  ('客户', 'Cust_Customer', 'KH', 'YYYYMM', '-', 3, '', 0);

-- The options window of the client for the administrators; the alias repeats the name, as an
-- empty one would clear the alias the client registers.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, vAllowedGroups) VALUES
  ('系统管理.系统选项', '系统管理.系统选项', '91.11', 'A0');

-- The approved computers' window and the login read their table from this row.
INSERT INTO Sys_Functions (vFunctionName, vTableName, vCodeField, vValueField, vOrderField, vOrderType) VALUES
  ('系统管理.计算机注册', 'Sys_Computer', 'iNo', 'vComputerName', 'iNo', ' ASC');

-- One approved-computers rule admitting every computer and user at any time; logins are refused
-- on computers no registered rule admits, so narrow this rule rather than delete it.
INSERT INTO Sys_Computer (vComputerName, vMacAddress, vUserName, vLimitTime, vLimitWeek,
                          bRegistered, bAllUsers) VALUES
  ('', '', '', '', '', 1, 1);

INSERT INTO Dic_PhoneKind (vPhoneKind) VALUES ('手机'), ('办公电话'), ('住宅电话'), ('传真');

INSERT INTO Dic_PositionRole (vType, vPositionRole) VALUES
  ('客户', '决策人;采购;技术;财务'),
  ('供应商', '销售;技术;财务');

INSERT INTO Cust_Channel (vCustomerName) VALUES ('直销'), ('代理商'), ('网络');

INSERT INTO Cust_Customer (vCustomerName, vShortName, vCustomerKind, vIndustry, vSource, vTel,
                           vAddress, vMobile, vProvince, vCity, vOwner, bShare,
                           vAllowedUsers, vCreator, dCreateDate) VALUES
  ('北京华天科技有限公司', '华天科技', '重要客户', '软件', '展会', '010-62000001',
   '北京市海淀区中关村大街1号', '13900000001', '北京', '北京', 'sales', 0, NULL, 'sales',
   '2026-01-05 09:30:00'),
  ('上海东方贸易有限公司', '东方贸易', '普通客户', '贸易', '网络', '021-58000002',
   '上海市浦东新区世纪大道2号', '13900000002', '上海', '上海', 'sales', 0, ',manager,', 'sales',
   '2026-02-10 14:00:00'),
  ('广州南方制造厂', '南方制造', '潜在客户', '制造', '电话', '020-83000003',
   '广州市天河区体育西路3号', '13900000003', '广东', '广州', 'manager', 1, NULL, 'manager',
   '2026-03-15 10:15:00'),
  ('深圳海峡电子有限公司', '海峡电子', '重要客户', '电子', '介绍', '0755-26000004',
   '深圳市南山区科技园4号', '13900000004', '广东', '深圳', 'admin', 0, NULL, 'admin',
   '2026-04-20 16:45:00');

INSERT INTO Cust_Supplier (vCustomerName, vShortName, vCustomerKind, vTel, vCity, vProductType,
                           vOwner, bShare, vCreator, dCreateDate) VALUES
  ('杭州西湖包装材料有限公司', '西湖包装', '包装', '0571-87000005', '杭州', '包装材料;', 'manager',
   1, 'manager', '2026-01-12 11:00:00');

INSERT INTO Cust_Contacts (vType, iCustomerNo, vContact, vSex, vPositionRole, vDepartment,
                           vPosition, bFirst, vMobile, vOwner, vCreator) VALUES
  ('客户', 1, '王明', '男', '决策人', '总经理办公室', '总经理', 1, '13700000001', 'sales', 'sales'),
  ('客户', 2, '陈丽', '女', '采购', '采购部', '采购经理', 1, '13700000002', 'sales', 'sales');

INSERT INTO Cust_PhoneBook (iContactNo, vContact, iCustomerNo, iRowNo, vPhoneKind, vPhoneNumber)
VALUES
  (1, '王明', 1, 1, '手机', '13700000001'),
  (2, '陈丽', 2, 1, '手机', '13700000002');

INSERT INTO Cust_Record (vType, iCustomerNo, vCustomerName, dDate, vUserName, vSeller, vContact,
                         vTopic, vText, vOwner, vCreator, dCreateDate) VALUES
  ('客户', 1, '北京华天科技有限公司', '2026-01-06 10:00:00', 'sales', 'sales', '王明', '首次拜访',
   '介绍产品，客户有意向。', 'sales', 'sales', '2026-01-06 10:05:00');

-- The demo navigation page (the client's wwwroot/Default.txt and Default.ini): one column per
-- table of the page, each naming for a department the procedure that fills it, a file of the
-- server's Proc folder. Only the administrators' department has its row; other departments see
-- the page without tables until an administrator adds theirs.
ALTER TABLE sys_nav ADD COLUMN vCustomers VARCHAR(50) COLLATE GBKNOCASE;
ALTER TABLE sys_nav ADD COLUMN vMessages VARCHAR(50) COLLATE GBKNOCASE;
ALTER TABLE sys_nav ADD COLUMN vColleagues VARCHAR(50) COLLATE GBKNOCASE;
INSERT INTO sys_nav (vDep, vCustomers, vMessages, vColleagues) VALUES
  ('总经办', 'Nav_MyCustomers', 'Nav_MyMessages', 'Nav_Colleagues');

-- Reports ---------------------------------------------------------------------------------
-- The report plug-in's functions: everyone opens the report centre and exports its grids;
-- administrators and sales managers edit reports.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups) VALUES
  ('报表管理.报表中心', '报表管理.报表中心', '80.10', 1, ''),
  ('报表管理.报表编辑', '报表管理.报表编辑', '80.20', 0, 'A0B0'),
  ('报表管理.*数据导出', '报表管理.*数据导出', '80.30', 1, '');

-- What a report's detail rows may open: the customer centre, by customer number.
INSERT INTO Sys_ReportRelation (vRelationName, vApplink, vKeyField) VALUES
  ('客户', 'CustomerCentre', 'iCustomerNo');

-- Follow-ups over the last four months, dated when the database is made, for the demo report.
INSERT INTO Cust_Record (vType, iCustomerNo, vCustomerName, dDate, vUserName, vSeller, vTopic, vText,
                         vOwner, vCreator, dCreateDate)
SELECT '客户', c.iCustomerNo, c.vCustomerName, f.d, f.seller, f.seller, f.topic, f.note, f.seller, f.seller, f.d
FROM (SELECT column1 AS customer, column2 AS seller, column3 AS topic, column4 AS note,
             strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', 'start of month', column5 || ' months',
                      '+' || column6 || ' days', '+' || column7 || ' hours') AS d
      FROM (VALUES
        (1, 'sales', '电话沟通', '确认需求清单。', 0, 0, 9),
        (2, 'sales', '上门拜访', '拜访采购经理，介绍新版本。', 0, 1, 14),
        (3, 'manager', '电话沟通', '约定下周演示。', 0, 2, 10),
        (4, 'admin', '邮件联系', '发送报价单。', 0, 3, 16),
        (1, 'sales', '上门拜访', '现场演示，客户满意。', 0, 4, 11),
        (3, 'manager', '上门拜访', '实地考察生产线。', 0, 5, 15),
        (2, 'sales', '微信沟通', '回答技术问题。', 0, 6, 9),
        (1, 'sales', '电话沟通', '跟进试用情况。', -1, 2, 10),
        (2, 'sales', '邮件联系', '寄送合同草案。', -1, 7, 14),
        (3, 'manager', '电话沟通', '了解预算安排。', -1, 11, 9),
        (4, 'admin', '上门拜访', '拜访技术负责人。', -1, 14, 15),
        (3, 'manager', '微信沟通', '约定签约时间。', -1, 19, 11),
        (2, 'sales', '上门拜访', '首次拜访，留下资料。', -2, 4, 10),
        (4, 'admin', '电话沟通', '确认联系人。', -2, 10, 14),
        (1, 'sales', '邮件联系', '发送产品手册。', -2, 17, 16),
        (3, 'manager', '电话沟通', '初次电话联系。', -2, 24, 9),
        (4, 'admin', '邮件联系', '回复询价。', -3, 5, 10),
        (2, 'sales', '电话沟通', '介绍公司情况。', -3, 13, 15))) f
JOIN Cust_Customer c ON c.iCustomerNo = f.customer;

-- The demo report "销售\客户跟进统计": follow-ups per salesperson, by month, narrowed by way and
-- period, decomposed by city, relating its rows to the customer centre. Its definition is the
-- wizard's stream (tst_demoreport makes the same bytes and prints them when they differ).
INSERT INTO Sys_FileBase (vFileName, vExt, vOwner, bShare, vAllowedUsers, vDescription, imgFileData) VALUES
  ('销售\客户跟进统计', '.rpt', 'admin', 1, '', '客户=CustomerCentre|iCustomerNo=客户编号',
   X'04000000564552320215000000566965775F53514C437562655FBFCDBBA7B8FABDF800000000000600000006000000D2B5CEF1D4B106000000D2B5CEF1D4B106000000D2B5CEF1D4B1000000000000000001010108000000B8FABDF8B7BDCABD08000000B8FABDF8B7BDCABD08000000B8FABDF8B7BDCABD000000000000000001010104000000B3C7CAD004000000B3C7CAD004000000B3C7CAD0000000000000000001010108000000B8FABDF8C8D5C6DA08000000B8FABDF8C8D5C6DA08000000B8FABDF8C8D5C6DA000000000000000001010B08000000BFCDBBA7B1E0BAC508000000BFCDBBA7B1E0BAC508000000BFCDBBA7B1E0BAC504000000BFCDBBA70000000001010304000000B4CECAFD04000000B4CECAFD04000000B4CECAFD000000000000000001010306000000D2B5CEF1D4B10100000004000000B3C7CAD00100000008000000B8FABDF8B7BDCABD0100000008000000B8FABDF8C8D5C6DA0100000013000000B4CECAFD2EB8FABDF8C8D5C6DA28B0B4D4C229');

-- Administration ----------------------------------------------------------------------------
-- The administration plug-in's functions under "系统管理", for administrators only, in the order
-- the plug-in registers them; the list windows read their table from their row. The options
-- window of the client follows them.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, vAllowedGroups, vTableName, vCodeField,
                           vValueField, vOrderField, vOrderType) VALUES
  ('系统管理.系统用户', '系统管理.系统用户', '91.01', 'A0', 'Sys_SystemUser', 'iUserNo', 'vUserName',
   'iUserNo', ' ASC'),
  ('系统管理.用户管理', '系统管理.用户管理', '91.02', 'A0', NULL, NULL, NULL, NULL, NULL),
  ('系统管理.菜单管理', '系统管理.菜单管理', '91.03', 'A0', NULL, NULL, NULL, NULL, NULL),
  ('系统管理.日志管理', '系统管理.日志管理', '91.04', 'A0', 'Sys_Log', 'iNo', 'vWindowsName', 'iNo',
   ' DESC'),
  ('系统管理.单号规则设置', '系统管理.单号规则设置', '91.05', 'A0', 'Sys_ReceiptNoSetting', 'iNo',
   'vReceiptName', 'iNo', ' ASC'),
  ('系统管理.公告设置', '系统管理.公告设置', '91.06', 'A0', 'Dic_Notice', 'iNo', 'vKind', 'iNo', ' ASC'),
  ('系统管理.工作流设置', '系统管理.工作流设置', '91.07', 'A0', 'WF_FlowSetup', 'iNo', 'vName',
   'vWFCode', ' ASC'),
  ('系统管理.功能参数设置', '系统管理.功能参数设置', '91.08', 'A0', 'View_Sys_Functions', 'iNo',
   'vFunctionName', 'vFunctionName', ' ASC'),
  ('系统管理.页签权限设置', '系统管理.页签权限设置', '91.10', 'A0', 'Sys_PageControl', 'iNo',
   'vPageCaption', 'iNo', ' ASC'),
  ('系统管理.修改记录', '系统管理.修改记录', '91.12', 'A0', 'Sys_RecordEdit', 'iNo', 'vFieldName',
   'iNo', ' DESC'),
  ('系统管理.打印菜单', '系统管理.打印菜单', '91.13', 'A0', 'Sys_Popupmenu', 'iNo', 'Caption',
   'vFunctionName', ' ASC');
UPDATE Sys_Functions SET vAlias = vFunctionName, vOrder = '91.11', vAllowedGroups = 'A0'
  WHERE vFunctionName = '系统管理.计算机注册';
UPDATE Sys_Functions SET vOrder = '91.09' WHERE vFunctionName = '系统管理.单据参数设置';
UPDATE Sys_Functions SET vOrder = '91.14' WHERE vFunctionName = '系统管理.系统选项';

-- The user card's department tree and positions, and the print menus' modules.
INSERT INTO Sys_CheckInput (vReceiptType, vTableName, vControlName, vCheckField, vCaption,
                            vFieldType, vMatchDictionary, vFieldChoices, bCheckInput, bCheckSame,
                            vAllowedUsers) VALUES
  ('系统用户', 'Sys_SystemUser', 'TreeComboDepart', 'vDepartCode', '部门', '字典',
   'SELECT vCode, vDepartment FROM Dic_Department ORDER BY vCode', '', 0, 0, ''),
  ('系统用户', 'Sys_SystemUser', 'ComboPosition', 'vPosition', '职位', '枚举', '',
   '管理员;销售经理;销售员;客服', 0, 0, ''),
  ('打印菜单', 'Sys_Popupmenu', 'ComboFunctionName', 'vFunctionName', '模块', '枚举', '',
   '财务.费用报销;业务.供应商;业务.跟进记录列表', 0, 0, '');

INSERT INTO Sys_ReceiptNoSetting (vReceiptName, vTableName, vMark, vTime, vLink, iLength,
                                  vGenDate, iCurrentValue) VALUES
  ('供应商', 'Cust_Supplier', 'GYS', 'YYMM', '-', 3, '', 0),
  ('费用报销', 'Fin_Expense', 'BX', 'YYYYMMDD', '-', 2, '', 0);

INSERT INTO Dic_Notice (vKind, vUserName, bSign, vSigner, iLimitDays) VALUES
  ('公司通知', ',admin,manager,', 1, 'admin', 3),
  ('销售快讯', ',manager,', 0, '', 0);

-- An approval route of three steps for expense claims: the claim, the department heads level by
-- level, the finance check by admin.
INSERT INTO WF_FlowSetup (vReceiptType, vWFCode, vName, bStart, bEnd, bDepartManager, bRedo,
                          vAllowedUsers, vScript, vAPPlink, vReturnWFCode, iLimitDays) VALUES
  ('费用报销', '01', '提交申请', 1, 0, 0, 0, '', '02', 'Expense', '', 0),
  ('费用报销', '02', '部门主管审批', 0, 0, 1, 0, '', '', 'Expense', '01', 2),
  ('费用报销', '03', '财务审核', 0, 1, 0, 0, ',admin,', '', 'Expense', '01', 3);

INSERT INTO Sys_PageControl (vReceiptType, vPageCaption, vFunctionName, bShare, vAllowedGroups,
                             vAllowedUsers) VALUES
  ('费用报销', '费用明细', '修改', 0, 'A0B0', ''),
  ('费用报销', '附件', '查看', 1, '', '');

-- A computer rule not yet registered, so the login reads it but is not narrowed by it.
INSERT INTO Sys_Computer (vComputerName, vMacAddress, vUserName, vLimitTime, vLimitWeek,
                          bRegistered, bAllUsers) VALUES
  ('财务电脑', '00-1A-2B-3C-4D-5E', 'manager', '08:00-18:00', '1-5', 0, 0);

INSERT INTO Sys_Popupmenu (vFunctionName, vCode, Caption, Hint, bShare, bSignExcel, vAllowedGroups,
                           vAllowedUsers) VALUES
  ('财务.费用报销', '01', '报销单', 'Preview', 1, 0, '', ''),
  ('财务.费用报销', '02', '报销汇总', 'Preview', 0, 1, 'A0B0', '');

-- The custom menu (shown when the option CustomMenu is "是"): an entry shared with everyone, one
-- granted to roles, one granted to a user, and the administrators' part.
INSERT INTO Sys_MenuManage (vCode, vAlias, vFunctionName, vApplink, bShare, vAllowedGroups,
                            vAllowedUsers) VALUES
  ('01', '日常工作', '', '', 1, '', ''),
  ('0101', '报表中心', '报表管理.报表中心', '', 1, '', ''),
  ('0102', '客户跟进', '业务.跟进记录列表', '', 0, 'A0B0B1', ''),
  ('0103', '报表编辑', '报表管理.报表编辑', '', 0, 'A0', 'manager'),
  ('02', '系统管理', '', '', 0, 'A0', ''),
  ('0201', '用户权限', '系统管理.用户管理', '', 0, 'A0', ''),
  ('0202', '菜单授权', '系统管理.菜单管理', '', 0, 'A0', ''),
  ('0203', '系统选项', '系统管理.系统选项', '', 0, 'A0', '');
