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
-- "Sign" is the approval editors' "审批".
INSERT INTO Sys_Options (vKeyName, vKeyValue, vUserID) VALUES
  ('ActionRights', 'Insert=新增;Edit=修改;Delete=删除;Print=打印;Sign=审批', 'admin');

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

-- The follow-up list of the customer plug-in: its function row (menu 业务 → 跟进记录列表 for the
-- three demo roles), the captions of its columns, two checked fields of its quick search, about
-- fifty follow-ups across parties, users and months, and a shared folder of two bookmarks.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups, vTableName,
                           vCodeField, vValueField, vReceiptLink, vOrderField, vOrderType,
                           bActionRight) VALUES
  ('业务.跟进记录列表', '业务.跟进记录列表', '10.09', 0, 'A0B0B1', 'Cust_Record', 'iNo', 'vTopic',
   'CustRecord', 'iNo', ' ASC', 0);

-- Captions are read by field name across tables, so they are worded for every table; columns of
-- the rights and the approval are hidden.
INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) VALUES
  ('Cust_Record', 'iNo', '编号', 1, '整数'),
  ('Cust_Record', 'vType', '类型', 1, '文本'),
  ('Cust_Record', 'iCustomerNo', '单位编号', 1, '整数'),
  ('Cust_Record', 'vCustomerName', '单位名称', 1, '文本'),
  ('Cust_Record', 'dDate', '日期', 1, '日期'),
  ('Cust_Record', 'dRemindDate', '提醒时间', 1, '日期'),
  ('Cust_Record', 'vUserName', '用户', 1, '用户'),
  ('Cust_Record', 'vSeller', '记录人', 1, '用户'),
  ('Cust_Record', 'vCustTel', '电话', 1, '文本'),
  ('Cust_Record', 'vContact', '联系人', 1, '文本'),
  ('Cust_Record', 'vTopic', '主题', 1, '文本'),
  ('Cust_Record', 'vText', '内容', 1, '备注'),
  ('Cust_Record', 'vSignState', '审批状态', 0, '文本'),
  ('Cust_Record', 'vSigner', '审批人', 0, '用户'),
  ('Cust_Record', 'dSignDate', '审批日期', 0, '日期'),
  ('Cust_Record', 'vSignUsers', '审批人列表', 0, '文本'),
  ('Cust_Record', 'vOwner', '所有者', 1, '用户'),
  ('Cust_Record', 'bShare', '共享', 0, '逻辑'),
  ('Cust_Record', 'vAllowedUsers', '授权用户', 0, '文本'),
  ('Cust_Record', 'vAllowedGroups', '授权角色', 0, '文本'),
  ('Cust_Record', 'bDeleted', '已删除', 0, '逻辑'),
  ('Cust_Record', 'vCreator', '创建人', 1, '用户'),
  ('Cust_Record', 'dCreateDate', '创建时间', 1, '日期'),
  ('Cust_Record', 'vEditor', '修改人', 0, '用户'),
  ('Cust_Record', 'dEditDate', '修改时间', 0, '日期');

-- The quick search offers these fields' values as a list.
INSERT INTO Sys_CheckInput (vReceiptType, vTableName, vCheckField, vCaption, vFieldType,
                            vFieldChoices) VALUES
  ('跟进记录', 'Cust_Record', 'vType', '类型', '枚举', '客户;供应商'),
  ('跟进记录', 'Cust_Record', 'vSeller', '记录人', '用户', '');

INSERT INTO Cust_Record (vType, iCustomerNo, vCustomerName, dDate, vUserName, vSeller, vContact,
                         vTopic, vText, vOwner, vCreator, dCreateDate) VALUES
  ('客户', 1, '北京华天科技有限公司', '2026-01-01 09:00:00', 'sales', 'sales', '王明', '电话回访',
   '电话了解产品使用情况，客户反馈良好。', 'sales', 'sales', '2026-01-01 09:00:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-01-08 10:13:00', 'sales', 'sales', '陈丽', '上门拜访',
   '拜访客户，介绍新产品方案。', 'sales', 'sales', '2026-01-08 10:13:00'),
  ('客户', 3, '广州南方制造厂', '2026-01-15 11:26:00', 'manager', 'manager', '', '报价跟进',
   '发送报价单，客户正在比较供应商。', 'manager', 'manager', '2026-01-15 11:26:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-01-22 12:39:00', 'sales', 'sales', '', '合同洽谈',
   '讨论合同条款和付款方式。', 'sales', 'sales', '2026-01-22 12:39:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-01-01 13:52:00', 'admin', 'admin', '', '交货确认',
   '确认本月包装材料的交货日期。', 'admin', 'admin', '2026-01-01 13:52:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-01-08 14:05:00', 'manager', 'manager', '王明', '需求调研',
   '了解客户下一年度的采购计划。', 'manager', 'manager', '2026-01-08 14:05:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-01-15 15:18:00', 'sales', 'sales', '陈丽', '样品寄送',
   '寄送样品，请客户试用后反馈。', 'sales', 'sales', '2026-01-15 15:18:00'),
  ('客户', 3, '广州南方制造厂', '2026-01-22 16:31:00', 'sales', 'sales', '', '节日问候',
   '节日问候，维护客户关系。', 'sales', 'sales', '2026-01-22 16:31:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-01-01 09:44:00', 'manager', 'manager', '', '投诉处理',
   '客户反映交货延迟，已协调物流。', 'manager', 'manager', '2026-01-01 09:44:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-02-08 10:57:00', 'sales', 'sales', '', '采购询价',
   '向供应商询问包装材料价格。', 'sales', 'sales', '2026-02-08 10:57:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-02-15 11:10:00', 'admin', 'admin', '王明', '电话回访',
   '电话了解产品使用情况，客户反馈良好。', 'admin', 'admin', '2026-02-15 11:10:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-02-22 12:23:00', 'manager', 'manager', '陈丽', '上门拜访',
   '拜访客户，介绍新产品方案。', 'manager', 'manager', '2026-02-22 12:23:00'),
  ('客户', 3, '广州南方制造厂', '2026-02-01 13:36:00', 'sales', 'sales', '', '报价跟进',
   '发送报价单，客户正在比较供应商。', 'sales', 'sales', '2026-02-01 13:36:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-02-08 14:49:00', 'sales', 'sales', '', '合同洽谈',
   '讨论合同条款和付款方式。', 'sales', 'sales', '2026-02-08 14:49:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-02-15 15:02:00', 'manager', 'manager', '', '交货确认',
   '确认本月包装材料的交货日期。', 'manager', 'manager', '2026-02-15 15:02:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-02-22 16:15:00', 'sales', 'sales', '王明', '需求调研',
   '了解客户下一年度的采购计划。', 'sales', 'sales', '2026-02-22 16:15:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-02-01 09:28:00', 'admin', 'admin', '陈丽', '样品寄送',
   '寄送样品，请客户试用后反馈。', 'admin', 'admin', '2026-02-01 09:28:00'),
  ('客户', 3, '广州南方制造厂', '2026-02-08 10:41:00', 'manager', 'manager', '', '节日问候',
   '节日问候，维护客户关系。', 'manager', 'manager', '2026-02-08 10:41:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-03-15 11:54:00', 'sales', 'sales', '', '投诉处理',
   '客户反映交货延迟，已协调物流。', 'sales', 'sales', '2026-03-15 11:54:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-03-22 12:07:00', 'sales', 'sales', '', '采购询价',
   '向供应商询问包装材料价格。', 'sales', 'sales', '2026-03-22 12:07:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-03-01 13:20:00', 'manager', 'manager', '王明', '电话回访',
   '电话了解产品使用情况，客户反馈良好。', 'manager', 'manager', '2026-03-01 13:20:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-03-08 14:33:00', 'sales', 'sales', '陈丽', '上门拜访',
   '拜访客户，介绍新产品方案。', 'sales', 'sales', '2026-03-08 14:33:00'),
  ('客户', 3, '广州南方制造厂', '2026-03-15 15:46:00', 'admin', 'admin', '', '报价跟进',
   '发送报价单，客户正在比较供应商。', 'admin', 'admin', '2026-03-15 15:46:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-03-22 16:59:00', 'manager', 'manager', '', '合同洽谈',
   '讨论合同条款和付款方式。', 'manager', 'manager', '2026-03-22 16:59:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-03-01 09:12:00', 'sales', 'sales', '', '交货确认',
   '确认本月包装材料的交货日期。', 'sales', 'sales', '2026-03-01 09:12:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-03-08 10:25:00', 'sales', 'sales', '王明', '需求调研',
   '了解客户下一年度的采购计划。', 'sales', 'sales', '2026-03-08 10:25:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-03-15 11:38:00', 'manager', 'manager', '陈丽', '样品寄送',
   '寄送样品，请客户试用后反馈。', 'manager', 'manager', '2026-03-15 11:38:00'),
  ('客户', 3, '广州南方制造厂', '2026-04-22 12:51:00', 'sales', 'sales', '', '节日问候',
   '节日问候，维护客户关系。', 'sales', 'sales', '2026-04-22 12:51:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-04-01 13:04:00', 'admin', 'admin', '', '投诉处理',
   '客户反映交货延迟，已协调物流。', 'admin', 'admin', '2026-04-01 13:04:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-04-08 14:17:00', 'manager', 'manager', '', '采购询价',
   '向供应商询问包装材料价格。', 'manager', 'manager', '2026-04-08 14:17:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-04-15 15:30:00', 'sales', 'sales', '王明', '电话回访',
   '电话了解产品使用情况，客户反馈良好。', 'sales', 'sales', '2026-04-15 15:30:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-04-22 16:43:00', 'sales', 'sales', '陈丽', '上门拜访',
   '拜访客户，介绍新产品方案。', 'sales', 'sales', '2026-04-22 16:43:00'),
  ('客户', 3, '广州南方制造厂', '2026-04-01 09:56:00', 'manager', 'manager', '', '报价跟进',
   '发送报价单，客户正在比较供应商。', 'manager', 'manager', '2026-04-01 09:56:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-04-08 10:09:00', 'sales', 'sales', '', '合同洽谈',
   '讨论合同条款和付款方式。', 'sales', 'sales', '2026-04-08 10:09:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-04-15 11:22:00', 'admin', 'admin', '', '交货确认',
   '确认本月包装材料的交货日期。', 'admin', 'admin', '2026-04-15 11:22:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-04-22 12:35:00', 'manager', 'manager', '王明', '需求调研',
   '了解客户下一年度的采购计划。', 'manager', 'manager', '2026-04-22 12:35:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-05-01 13:48:00', 'sales', 'sales', '陈丽', '样品寄送',
   '寄送样品，请客户试用后反馈。', 'sales', 'sales', '2026-05-01 13:48:00'),
  ('客户', 3, '广州南方制造厂', '2026-05-08 14:01:00', 'sales', 'sales', '', '节日问候',
   '节日问候，维护客户关系。', 'sales', 'sales', '2026-05-08 14:01:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-05-15 15:14:00', 'manager', 'manager', '', '投诉处理',
   '客户反映交货延迟，已协调物流。', 'manager', 'manager', '2026-05-15 15:14:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-05-22 16:27:00', 'sales', 'sales', '', '采购询价',
   '向供应商询问包装材料价格。', 'sales', 'sales', '2026-05-22 16:27:00'),
  ('客户', 1, '北京华天科技有限公司', '2026-05-01 09:40:00', 'admin', 'admin', '王明', '电话回访',
   '电话了解产品使用情况，客户反馈良好。', 'admin', 'admin', '2026-05-01 09:40:00'),
  ('客户', 2, '上海东方贸易有限公司', '2026-05-08 10:53:00', 'manager', 'manager', '陈丽', '上门拜访',
   '拜访客户，介绍新产品方案。', 'manager', 'manager', '2026-05-08 10:53:00'),
  ('客户', 3, '广州南方制造厂', '2026-05-15 11:06:00', 'sales', 'sales', '', '报价跟进',
   '发送报价单，客户正在比较供应商。', 'sales', 'sales', '2026-05-15 11:06:00'),
  ('客户', 4, '深圳海峡电子有限公司', '2026-05-22 12:19:00', 'sales', 'sales', '', '合同洽谈',
   '讨论合同条款和付款方式。', 'sales', 'sales', '2026-05-22 12:19:00'),
  ('供应商', 1, '杭州西湖包装材料有限公司', '2026-05-01 13:32:00', 'manager', 'manager', '', '交货确认',
   '确认本月包装材料的交货日期。', 'manager', 'manager', '2026-05-01 13:32:00');

-- Bookmarks are raw search streams (version 3, raw, AND, then the SQL text as a GBK string);
-- "[%用户代码%]" becomes the login name of whoever opens the bookmark.
INSERT INTO Sys_FileBase (vFileName, vExt, vOwner, bShare, vAllowedUsers, vDescription,
                          imgFileData) VALUES
  ('常用查询\我的跟进记录', '.st_CustRecord', 'admin', 1, '', 'vSeller=''[%用户代码%]''',
   X'030101160000007653656C6C65723D275B25D3C3BBA7B4FAC2EB255D27'),
  ('常用查询\上门拜访', '.st_CustRecord', 'admin', 1, '', 'vTopic like ''%拜访%''',
   X'0301011400000076546F706963206C696B65202725B0DDB7C32527');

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

-- The supplier card (业务 → 供应商) and the field-rules window (系统管理 → 单据参数设置): their
-- function rows, the card's button rights per role, its field rules (name required and unique, a
-- choice of levels, the short name only administrators may change once filled), its memo page
-- hidden from sales people, a print entry for everyone, and the captions of both tables.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups, vTableName,
                           vCodeField, vValueField, vReceiptLink, vOrderField, vOrderType,
                           bActionRight, vGuide) VALUES
  ('业务.供应商', '业务.供应商', '10.05', 0, 'A0B0B1', 'Cust_Supplier', 'iCustomerNo',
   'vCustomerName', 'Supplier', 'iCustomerNo', ' DESC', 1,
   '名称不能重复；简称填写后只有管理员可以修改。'),
  ('系统管理.单据参数设置', '系统管理.单据参数设置', '91.20', 0, 'A0', 'Sys_CheckInput', 'iNo',
   'vCaption', '', 'iNo', ' ASC', 0, '');

INSERT INTO Sys_ActionRight (vFunctionName, vGroupID, vUserName, vActions) VALUES
  ('业务.供应商', 'A0', NULL, '[Insert][Edit][Delete][Print]'),
  ('业务.供应商', 'B0', NULL, '[Insert][Edit][Delete][Print]'),
  ('业务.供应商', 'B1', NULL, '[Insert][Edit][Print]');

INSERT INTO Sys_CheckInput (vReceiptType, vTableName, vControlName, vCheckField, vCaption,
                            vFieldType, vMatchDictionary, vFieldChoices, bCheckInput, bCheckSame,
                            vAllowedUsers) VALUES
  ('供应商', 'Cust_Supplier', 'EditCustomerName', 'vCustomerName', '名称', '', '', '', 1, 1, ''),
  ('供应商', 'Cust_Supplier', 'EditShortName', 'vShortName', '简称', '', '', '', 0, 0, ',admin,'),
  ('供应商', 'Cust_Supplier', 'ComboCustomerKind', 'vCustomerKind', '级别', '枚举', '',
   'A级;B级;C级', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'ComboIndustry', 'vIndustry', '行业', '枚举', '',
   '原材料;包装;设备;物流;服务', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'ComboSource', 'vSource', '来源', '枚举', '', '展会;网络;介绍;电话', 0,
   0, ''),
  ('供应商', 'Cust_Supplier', 'EditTel', 'vTel', '电话', '', '', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'EditFax', 'vFax', '传真', '', '', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'EditMail', 'vMail', '邮箱', '', '', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'EditWeb', 'vWeb', '网址', '', '', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'EditAddress', 'vAddress', '地址', '', '', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'EditProductType', 'vProductType', '产品类别', '', '', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'MemoMemo', 'vMemo', '备注', '', '', '', 0, 0, '');

INSERT INTO Sys_PageControl (vReceiptType, vPageCaption, vFunctionName, bShare, vAllowedGroups,
                             vAllowedUsers) VALUES
  ('供应商', '备注信息', '查看', 0, 'A0B0', '');

INSERT INTO Sys_Popupmenu (vFunctionName, vCode, Caption, Hint, bShare, bSignExcel, vAllowedGroups,
                           vAllowedUsers) VALUES
  ('业务.供应商', '01', '供应商资料', 'Preview', 1, 0, '', '');

-- The demo supplier's level and trade from the card's choices.
UPDATE Cust_Supplier SET vCustomerKind = 'A级', vIndustry = '包装'
  WHERE vCustomerName = '杭州西湖包装材料有限公司';

INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) VALUES
  ('Cust_Supplier', 'iCustomerNo', '单位编号', 1, '整数'),
  ('Cust_Supplier', 'vCustomerName', '单位名称', 1, '文本'),
  ('Cust_Supplier', 'vShortName', '简称', 1, '文本'),
  ('Cust_Supplier', 'vCustomerKind', '级别', 1, '文本'),
  ('Cust_Supplier', 'vIndustry', '行业', 1, '文本'),
  ('Cust_Supplier', 'vSource', '来源', 1, '文本'),
  ('Cust_Supplier', 'vTel', '电话', 1, '文本'),
  ('Cust_Supplier', 'vFax', '传真', 1, '文本'),
  ('Cust_Supplier', 'vMail', '邮箱', 1, '文本'),
  ('Cust_Supplier', 'vWeb', '网址', 1, '文本'),
  ('Cust_Supplier', 'vAddress', '地址', 1, '文本'),
  ('Cust_Supplier', 'vMemo', '备注', 1, '备注'),
  ('Cust_Supplier', 'vProductType', '产品类别', 1, '文本'),
  ('Cust_Supplier', 'vCityCode', '城市编码', 0, '文本'),
  ('Cust_Supplier', 'vProvince', '省份', 1, '文本'),
  ('Cust_Supplier', 'vCity', '城市', 1, '文本'),
  ('Sys_CheckInput', 'iNo', '编号', 1, '整数'),
  ('Sys_CheckInput', 'vReceiptType', '单据', 1, '文本'),
  ('Sys_CheckInput', 'vTableName', '数据表', 1, '文本'),
  ('Sys_CheckInput', 'vControlName', '控件', 1, '文本'),
  ('Sys_CheckInput', 'vCheckField', '字段', 1, '文本'),
  ('Sys_CheckInput', 'vCaption', '标题', 1, '文本'),
  ('Sys_CheckInput', 'vFieldType', '输入控制', 1, '文本'),
  ('Sys_CheckInput', 'vMatchDictionary', '字典', 1, '文本'),
  ('Sys_CheckInput', 'vFieldChoices', '枚举值', 1, '文本'),
  ('Sys_CheckInput', 'vDefaultValue', '默认值', 1, '文本'),
  ('Sys_CheckInput', 'bCheckInput', '必须输入', 1, '逻辑'),
  ('Sys_CheckInput', 'bCheckSame', '排重', 1, '逻辑'),
  ('Sys_CheckInput', 'bRecordEdit', '记录修改', 1, '逻辑'),
  ('Sys_CheckInput', 'vAllowedUsers', '授权用户', 1, '文本');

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

-- The captions of the administration tables' columns in their list windows.
INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) VALUES
  ('Sys_ReceiptNoSetting', 'vReceiptName', '功能', 1, '文本'),
  ('Sys_ReceiptNoSetting', 'vMark', '前缀', 1, '文本'),
  ('Sys_ReceiptNoSetting', 'vTime', '日期格式', 1, '文本'),
  ('Sys_ReceiptNoSetting', 'vLink', '连接符', 1, '文本'),
  ('Sys_ReceiptNoSetting', 'iLength', '流水号长度', 1, '整数'),
  ('Sys_ReceiptNoSetting', 'vGenDate', '日期部分', 1, '文本'),
  ('Sys_ReceiptNoSetting', 'iCurrentValue', '当前流水号', 1, '整数'),
  ('Dic_Notice', 'vKind', '类别', 1, '文本'),
  ('Dic_Notice', 'bSign', '必须审批', 1, '逻辑'),
  ('Dic_Notice', 'iLimitDays', '期限（天）', 1, '整数'),
  ('WF_FlowSetup', 'vWFCode', '工作流编码', 1, '文本'),
  ('WF_FlowSetup', 'bStart', '起点', 1, '逻辑'),
  ('WF_FlowSetup', 'bEnd', '终点', 1, '逻辑'),
  ('WF_FlowSetup', 'bDepartManager', '部门主管逐级审批', 1, '逻辑'),
  ('WF_FlowSetup', 'bRedo', '可能重复', 1, '逻辑'),
  ('WF_FlowSetup', 'vReturnWFCode', '退回编码', 1, '文本'),
  ('WF_FlowSetup', 'vScript', '脚本', 1, '文本'),
  ('WF_FlowSetup', 'vAPPlink', '功能链接', 1, '文本'),
  ('Sys_PageControl', 'vPageCaption', '页签', 1, '文本'),
  ('Sys_Computer', 'vComputerName', '计算机名', 1, '文本'),
  ('Sys_Computer', 'vMacAddress', 'MAC地址', 1, '文本'),
  ('Sys_Computer', 'vLimitTime', '时间限制', 1, '文本'),
  ('Sys_Computer', 'vLimitWeek', '星期限制', 1, '文本'),
  ('Sys_Computer', 'bRegistered', '注册', 1, '逻辑'),
  ('Sys_Computer', 'bAllUsers', '全部用户', 1, '逻辑'),
  ('Sys_Popupmenu', 'Caption', '标题', 1, '文本'),
  ('Sys_Popupmenu', 'Hint', '附注', 1, '文本'),
  ('Sys_Popupmenu', 'bSignExcel', '审核后导出', 1, '逻辑'),
  ('Sys_Functions', 'vFunctionName', '功能', 1, '文本'),
  ('Sys_Functions', 'vAlias', '菜单名称', 1, '文本'),
  ('Sys_Functions', 'vReceiptLink', '动作链接', 1, '文本'),
  ('Sys_Functions', 'vGuide', '提示文字', 1, '文本'),
  ('Sys_Functions', 'bActionRight', '动作权限控制', 1, '逻辑'),
  ('Sys_Functions', 'bIsWorkFlow', '自定义审批流', 1, '逻辑'),
  ('Sys_Functions', 'vCodeField', '关键字', 1, '文本'),
  ('Sys_Functions', 'vValueField', '名称字段', 1, '文本'),
  ('Sys_Functions', 'vOrderField', '排序字段', 1, '文本'),
  ('Sys_Functions', 'vOrderType', '排序方式', 1, '文本'),
  ('Sys_Log', 'vWindowsName', '窗口', 1, '文本'),
  ('Sys_Log', 'vOperation', '操作', 1, '文本'),
  ('Sys_Log', 'vComputerIP', 'IP地址', 1, '文本'),
  ('Sys_Log', 'vLogUserName', '用户', 1, '文本'),
  ('Sys_Log', 'vApplink', '链接', 1, '文本'),
  ('Sys_RecordEdit', 'iKeyvalue', '记录编号', 1, '整数'),
  ('Sys_RecordEdit', 'vValue', '原值', 1, '文本'),
  ('Sys_RecordEdit', 'vValueEdit', '新值', 1, '文本');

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

-- The customer card and the follow-up record on the generic editors ------------------------------
-- 业务 → 客户 opens the customer card: owner, sharing and allowed users on its rights page, which
-- only A0 and B0 see and whose three groups the three rights below unlock (A0 and B0 only; "*"
-- keeps them out of the menu). The follow-up record, opened from 跟进记录列表, is approved along
-- a route: the writer's department manager, then the managers above (for sales: manager, then
-- admin), each told by a message. Both cards require their name; the record also its topic,
-- picked from the demo's topics or typed, and the list's quick search offers the same topics.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups, vTableName,
                           vCodeField, vValueField, vReceiptLink, vOrderField, vOrderType,
                           bActionRight, bIsWorkFlow, vGuide) VALUES
  ('业务.客户', '业务.客户', '10.01', 0, 'A0B0B1', 'Cust_Customer', 'iCustomerNo',
   'vCustomerName', 'Customer', 'iCustomerNo', ' DESC', 0, 0, '名称不能重复。'),
  ('业务.*资料共享', '业务.*资料共享', '10.91', 0, 'A0B0', '', '', '', '', '', '', 0, 0, ''),
  ('业务.*资料分配', '业务.*资料分配', '10.92', 0, 'A0B0', '', '', '', '', '', '', 0, 0, ''),
  ('业务.*资料转移', '业务.*资料转移', '10.93', 0, 'A0B0', '', '', '', '', '', '', 0, 0, ''),
  ('跟进记录', '业务.*跟进记录', '10.94', 0, 'A0B0B1', 'Cust_Record', 'iNo', 'vTopic',
   'CustRecord', 'iNo', ' DESC', 0, 1, '');

INSERT INTO WF_FlowSetup (vReceiptType, vWFCode, vName, bStart, bEnd, bDepartManager, bRedo,
                          vAllowedUsers, vScript, vOriginReceiptType) VALUES
  ('跟进记录', '01', '部门审批', 1, 0, 1, 0, '', '', '');

INSERT INTO Sys_CheckInput (vReceiptType, vTableName, vControlName, vCheckField, vCaption,
                            vFieldType, vMatchDictionary, vFieldChoices, bCheckInput, bCheckSame,
                            vAllowedUsers) VALUES
  ('客户', 'Cust_Customer', 'EditCustomerName', 'vCustomerName', '名称', '', '', '', 1, 1, ''),
  ('客户', 'Cust_Customer', 'ComboCustomerKind', 'vCustomerKind', '级别', '枚举', '',
   '重要客户;普通客户;潜在客户', 0, 0, ''),
  ('客户', 'Cust_Customer', 'ComboIndustry', 'vIndustry', '行业', '枚举', '',
   '软件;贸易;制造;电子;服务', 0, 0, ''),
  ('客户', 'Cust_Customer', 'ComboSource', 'vSource', '来源', '枚举', '', '展会;网络;介绍;电话', 0,
   0, ''),
  ('跟进记录', 'Cust_Record', 'EditCustomerName', 'vCustomerName', '客户', '', '', '', 1, 0, ''),
  ('跟进记录', 'Cust_Record', 'ComboTopic', 'vTopic', '主题', '枚举', '',
   '电话沟通;上门拜访;邮件联系;微信沟通;电话回访;首次拜访;需求调研;报价跟进;样品寄送;合同洽谈;交货确认;采购询价;投诉处理;节日问候',
   1, 0, '');

INSERT INTO Sys_PageControl (vReceiptType, vPageCaption, vFunctionName, bShare, vAllowedGroups,
                             vAllowedUsers) VALUES
  ('客户', '权限', '查看', 0, 'A0B0', '');

INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) VALUES
  ('Cust_Customer', 'iCustomerNo', '单位编号', 1, '整数'),
  ('Cust_Customer', 'vCustomerName', '单位名称', 1, '文本'),
  ('Cust_Customer', 'vShortName', '简称', 1, '文本'),
  ('Cust_Customer', 'vCustomerKind', '级别', 1, '文本'),
  ('Cust_Customer', 'vIndustry', '行业', 1, '文本'),
  ('Cust_Customer', 'vSource', '来源', 1, '文本'),
  ('Cust_Customer', 'vTel', '电话', 1, '文本'),
  ('Cust_Customer', 'vFax', '传真', 1, '文本'),
  ('Cust_Customer', 'vMail', '邮箱', 1, '文本'),
  ('Cust_Customer', 'vWeb', '网址', 1, '文本'),
  ('Cust_Customer', 'vAddress', '地址', 1, '文本'),
  ('Cust_Customer', 'vMemo', '备注', 1, '备注'),
  ('Cust_Customer', 'vBusiness', '主营', 1, '文本'),
  ('Cust_Customer', 'vMobile', '手机', 1, '文本'),
  ('Cust_Customer', 'vCityCode', '城市编码', 0, '文本'),
  ('Cust_Customer', 'vProvince', '省份', 1, '文本'),
  ('Cust_Customer', 'vCity', '城市', 1, '文本'),
  ('Cust_Customer', 'vOwner', '拥有者', 1, '用户'),
  ('Cust_Customer', 'bShare', '共享', 1, '逻辑'),
  ('Cust_Customer', 'vAllowedUsers', '授权用户', 0, '文本'),
  ('Cust_Customer', 'vAutoTrans', '自动转移记录', 0, '文本');

-- The customer and supplier centres (业务 → 客户中心, 供应商中心): their function rows and the
-- captions of the contacts' columns. The centres' tabs come from the server's
-- Ini/ItemCustomer.ini and Ini/ItemSupplier.ini, the records each user may see from
-- SQL/业务.客户中心.sql and SQL/业务.供应商中心.sql. The demo customers, contacts and follow-ups
-- above fill them; many tests count those customers, so the centres add none.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups, vTableName,
                           vCodeField, vValueField, vReceiptLink, vOrderField, vOrderType,
                           bActionRight) VALUES
  ('业务.客户中心', '业务.客户中心', '10.01', 0, 'A0B0B1', 'Cust_Customer', 'iCustomerNo',
   'vCustomerName', 'Customer', 'iCustomerNo', ' DESC', 0),
  ('业务.供应商中心', '业务.供应商中心', '10.04', 0, 'A0B0B1', 'Cust_Supplier', 'iCustomerNo',
   'vCustomerName', 'Supplier', 'iCustomerNo', ' DESC', 0);

INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) VALUES
  ('Cust_Contacts', 'iContactNo', '联系人编号', 1, '整数'),
  ('Cust_Contacts', 'vContact', '姓名', 1, '文本'),
  ('Cust_Contacts', 'vSex', '性别', 1, '文本'),
  ('Cust_Contacts', 'vPositionRole', '角色', 1, '文本'),
  ('Cust_Contacts', 'vContactEn', '英文名', 1, '文本'),
  ('Cust_Contacts', 'dBirthDay', '生日', 1, '日期'),
  ('Cust_Contacts', 'vDepartment', '部门', 1, '文本'),
  ('Cust_Contacts', 'vPosition', '职务', 1, '文本'),
  ('Cust_Contacts', 'bFirst', '首要联系人', 1, '逻辑'),
  ('Cust_Contacts', 'vMobile', '手机', 1, '文本');
-- End of the centres' rows.

-- Customers, contacts and follow-ups of the customer plug-in ------------------------------------
-- Sales people may own two customers, as many as the demo salesperson owns: the card refuses him
-- a third, and so does a transfer to him. The phone kinds the contact card shows a line each for,
-- a landline for each demo contact, reminders to the sales manager on three follow-ups, the
-- province/city tree of the cards, and the function rows of the customer card (with the three
-- rights names the centre asks for), the follow-up record and the contact card.
UPDATE Sys_Group SET iCustCount = 2 WHERE vGroupID = 'B1';

DELETE FROM Dic_PhoneKind;
INSERT INTO Dic_PhoneKind (vPhoneKind) VALUES ('座机'), ('手机'), ('传真');

INSERT INTO Cust_PhoneBook (iContactNo, vContact, iCustomerNo, iRowNo, vPhoneKind, vPhoneNumber)
VALUES
  (1, '王明', 1, 2, '座机', '010-62000011'),
  (2, '陈丽', 2, 2, '座机', '021-58000012');

UPDATE Cust_Record SET vUserName = 'manager',
  dRemindDate = strftime('%Y-%m-%d 09:30:00', 'now', 'localtime', '+1 days')
  WHERE iNo IN (SELECT iNo FROM Cust_Record WHERE vSeller = 'sales' AND vType = '客户'
                ORDER BY dDate DESC LIMIT 3);

INSERT INTO Dic_City (vCode, vCity) VALUES
  ('11', '北京'), ('1101', '北京'),
  ('31', '上海'), ('3101', '上海'),
  ('33', '浙江'), ('3301', '杭州'), ('3302', '宁波'),
  ('44', '广东'), ('4401', '广州'), ('4403', '深圳');
UPDATE Cust_Customer SET vCityCode = '1101|北京' WHERE iCustomerNo = 1;
UPDATE Cust_Customer SET vCityCode = '3101|上海' WHERE iCustomerNo = 2;
UPDATE Cust_Customer SET vCityCode = '4401|广州' WHERE iCustomerNo = 3;
UPDATE Cust_Customer SET vCityCode = '4403|深圳' WHERE iCustomerNo = 4;
UPDATE Cust_Supplier SET vCityCode = '3301|杭州', vProvince = '浙江' WHERE iCustomerNo = 1;

-- Rows another part of the seed may hold already are added only where missing.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups, vTableName,
                           vCodeField, vValueField, vReceiptLink, vOrderField, vOrderType)
SELECT * FROM (VALUES
  ('业务.客户', '业务.客户', '10.02', 0, 'A0B0B1', 'Cust_Customer', 'iCustomerNo', 'vCustomerName',
   'Customer', 'iCustomerNo', ' DESC'),
  ('业务.*资料共享', '业务.*资料共享', '10.91', 0, 'A0B0', '', '', '', '', '', ''),
  ('业务.*资料分配', '业务.*资料分配', '10.92', 0, 'A0B0', '', '', '', '', '', ''),
  ('业务.*资料转移', '业务.*资料转移', '10.93', 0, 'A0B0', '', '', '', '', '', ''),
  ('跟进记录', '跟进记录', '10.94', 0, 'A0B0B1', 'Cust_Record', 'iNo', 'vTopic', 'CustRecord', 'iNo',
   ' DESC'),
  ('业务.*联系人', '业务.*联系人', '10.95', 0, 'A0B0B1', 'Cust_Contacts', 'iContactNo', 'vContact',
   'CustContacts', 'iContactNo', ' DESC')) f
WHERE NOT EXISTS (SELECT 1 FROM Sys_Functions s WHERE s.vFunctionName = f.column1);

INSERT INTO Sys_CheckInput (vReceiptType, vTableName, vControlName, vCheckField, vCaption,
                            vFieldType, vMatchDictionary, vFieldChoices, bCheckInput, bCheckSame,
                            vAllowedUsers)
SELECT * FROM (VALUES
  ('客户', 'Cust_Customer', 'ComboCustomerKind', 'vCustomerKind', '级别', '枚举', '',
   '重要客户;普通客户;潜在客户', 0, 0, ''),
  ('客户', 'Cust_Customer', 'ComboIndustry', 'vIndustry', '行业', '枚举', '',
   '软件;贸易;制造;电子;服务', 0, 0, ''),
  ('客户', 'Cust_Customer', 'ComboSource', 'vSource', '来源', '枚举', '', '展会;网络;电话;介绍', 0,
   0, ''),
  ('客户', 'Cust_Customer', 'TreeComboCity', '城市', '城市', '字典',
   'SELECT vCode, vCity FROM Dic_City ORDER BY vCode', '', 0, 0, ''),
  ('供应商', 'Cust_Supplier', 'TreeComboCity', '城市', '城市', '字典',
   'SELECT vCode, vCity FROM Dic_City ORDER BY vCode', '', 0, 0, '')) f
WHERE NOT EXISTS (SELECT 1 FROM Sys_CheckInput c WHERE c.vReceiptType = f.column1
                  AND c.vControlName = f.column3);

-- The follow-up record's party box is the button edit the party is picked with.
UPDATE Sys_CheckInput SET vControlName = 'BtnEditCustomer'
  WHERE vReceiptType = '跟进记录' AND vControlName = 'EditCustomerName';

-- The Dictionary plug-in: its three functions (字典管理 → 字典编辑 for administrators and sales
-- managers; the list window and the record dialog for every demo role, as other windows open
-- them by link: the toolbar's "电话类别" lists the phone kinds), three dictionaries of the
-- editor (电话类别 shared, 职位角色 for the role B0 only, 产品类别 for the users admin and
-- manager) and the field dictionary's captions and control types of their columns.
INSERT INTO Sys_Functions (vFunctionName, vAlias, vOrder, bShare, vAllowedGroups) VALUES
  ('字典管理.字典编辑', '字典管理.字典编辑', '85.01', 0, 'A0B0'),
  ('字典管理.编辑字典', '字典管理.编辑字典', '85.02', 0, 'A0B0B1'),
  ('字典管理.字典编辑器', '字典管理.字典编辑器', '85.03', 0, 'A0B0B1');

INSERT INTO Dic_DictEditor (vDictTableName, vDictTableCaption, bShare, vAllowedGroups, vAllowedUsers) VALUES
  ('Dic_PhoneKind', '基础资料\电话类别', 1, '', ''),
  ('Dic_PositionRole', '基础资料\职位角色', 0, 'B0', ''),
  ('Dic_ProductType', '基础资料\产品类别', 0, '', ',admin,manager,');

INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType,
                                 vFieldChoices, bCanBeNull) VALUES
  ('Dic_PhoneKind', 'iNo', '编号', 1, '数值', '', 1),
  ('Dic_PhoneKind', 'vPhoneKind', '电话类别', 1, '描述', '', 0),
  ('Dic_PositionRole', 'iNo', '编号', 1, '数值', '', 1),
  ('Dic_PositionRole', 'vType', '类型', 1, '严格枚举', '客户;供应商', 1),
  ('Dic_PositionRole', 'vPositionRole', '职位角色', 1, '描述', '', 1),
  ('Dic_ProductType', 'iNo', '编号', 1, '数值', '', 1),
  ('Dic_ProductType', 'vReceiptType', '单据类型', 1, '严格枚举', '客户;供应商', 1),
  ('Dic_ProductType', 'vProductType', '产品类别', 1, '描述', '', 1);

-- Start page ------------------------------------------------------------------------------
-- Two follow-ups remind their users from the day after the database is made, so the start
-- page's reminder list of sales and manager has something to open.
UPDATE Cust_Record SET dRemindDate = strftime('%Y-%m-%d 10:00:00', 'now', 'localtime', '+1 day')
  WHERE iNo = (SELECT min(iNo) FROM Cust_Record
               WHERE vUserName = 'sales' AND dDate = '2026-01-08 10:13:00');
UPDATE Cust_Record SET dRemindDate = strftime('%Y-%m-%d 15:30:00', 'now', 'localtime', '+2 days')
  WHERE iNo = (SELECT min(iNo) FROM Cust_Record
               WHERE vUserName = 'manager' AND dDate = '2026-01-15 11:26:00');

-- Button rights of the business windows -------------------------------------------------------
-- The action columns of the rights console decide the new, change, delete, print and approval
-- buttons of the customer and supplier centres, the customer card, the contacts, the follow-up
-- record and its list, as they do the supplier card's: each row applies them and every demo role
-- holds what the console shows it. Sales people add and change customers and suppliers but do
-- not delete them. A grant or a withdrawal in the console shows at the next opening of a window.
UPDATE Sys_Functions SET bActionRight = 1
  WHERE vFunctionName IN ('业务.客户中心', '业务.客户', '业务.供应商中心', '业务.跟进记录列表', '跟进记录',
                          '业务.*联系人');

INSERT INTO Sys_ActionRight (vFunctionName, vGroupID, vUserName, vActions) VALUES
  ('业务.客户中心', 'A0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.客户中心', 'B0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.客户中心', 'B1', NULL, '[CanRun][Insert][Edit][Print]'),
  ('业务.客户', 'A0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.客户', 'B0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.客户', 'B1', NULL, '[CanRun][Insert][Edit][Print]'),
  ('业务.供应商中心', 'A0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.供应商中心', 'B0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.供应商中心', 'B1', NULL, '[CanRun][Insert][Edit][Print]'),
  ('业务.跟进记录列表', 'A0', NULL, '[CanRun][Insert][Edit][Delete]'),
  ('业务.跟进记录列表', 'B0', NULL, '[CanRun][Insert][Edit][Delete]'),
  ('业务.跟进记录列表', 'B1', NULL, '[CanRun][Insert][Edit][Delete]'),
  ('跟进记录', 'A0', NULL, '[CanRun][Insert][Edit][Delete][Print][Sign]'),
  ('跟进记录', 'B0', NULL, '[CanRun][Insert][Edit][Delete][Print][Sign]'),
  ('跟进记录', 'B1', NULL, '[CanRun][Insert][Edit][Delete][Print][Sign]'),
  ('业务.*联系人', 'A0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.*联系人', 'B0', NULL, '[CanRun][Insert][Edit][Delete][Print]'),
  ('业务.*联系人', 'B1', NULL, '[CanRun][Insert][Edit][Delete][Print]');

-- The dictionaries' list window and record dialog open only by links that name a table (the
-- toolbar's "电话类别"): opened from a menu they would have none, so "*" keeps them out of it.
UPDATE Sys_Functions SET vAlias = '字典管理.*编辑字典' WHERE vFunctionName = '字典管理.编辑字典';
UPDATE Sys_Functions SET vAlias = '字典管理.*字典编辑器' WHERE vFunctionName = '字典管理.字典编辑器';

-- Captions of columns the lists and their search fields show that no row above names.
INSERT INTO Sys_TableDictionary (vTableName, vFieldName, vFieldDescribe, bDisplay, vFieldType) VALUES
  ('Cust_Customer', 'vReceiptNo', '单据编号', 1, '文本'),
  ('Cust_Supplier', 'vReceiptNo', '单据编号', 1, '文本'),
  ('WF_FlowSetup', 'vName', '名称', 1, '文本'),
  ('WF_FlowSetup', 'vOriginReceiptType', '来源单据', 1, '文本'),
  ('Sys_Popupmenu', 'vCode', '编码', 1, '文本');
