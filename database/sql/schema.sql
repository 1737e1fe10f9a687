-- Tarvix database schema (SQLite dialect).
--
-- Column types follow the letter that starts each column name:
--   i  INTEGER                     32-bit integer
--   n  REAL                        floating number
--   v  VARCHAR(n) COLLATE GBKNOCASE  text in the system's text order: GBK order (common Chinese
--                                  characters by pinyin), ASCII letters without regard to case,
--                                  as the client sorts; the size is declared so the server can
--                                  report it
--   b  FLAG                        0/1; NOT NULL ON CONFLICT REPLACE turns a posted NULL into
--                                  the default instead of failing the save
--   d  DATETIME                    text 'yyyy-mm-dd hh:nn:ss' so text order is time order and
--                                  between/>=/< work against date literals
--   img BLOB
-- The integer key (iNo, iUserNo, iCustomerNo, iContactNo) is always the first column and is
-- AUTOINCREMENT, so a deleted key is never issued again (audit and deletion rows refer to it).
-- vGroupID has no '' default on purpose: charindex('', x) must not grant a user row to everybody.
-- Role codes are one letter and one digit: role lists run codes together and are split every
-- two characters.

-- Metadata and administration ------------------------------------------------------------

CREATE TABLE Sys_Functions (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vFunctionName  VARCHAR(100) COLLATE GBKNOCASE NOT NULL,
  vAlias         VARCHAR(200) COLLATE GBKNOCASE,
  vOrder         VARCHAR(20) COLLATE GBKNOCASE,
  bVisible       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 1 CHECK (bVisible IN (0, 1)),
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  vTableName     VARCHAR(100) COLLATE GBKNOCASE,
  vCodeField     VARCHAR(50) COLLATE GBKNOCASE,
  vValueField    VARCHAR(50) COLLATE GBKNOCASE,
  vReceiptLink   VARCHAR(100) COLLATE GBKNOCASE,
  vOrderField    VARCHAR(50) COLLATE GBKNOCASE,
  vOrderType     VARCHAR(10) COLLATE GBKNOCASE,
  bActionRight   FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bActionRight IN (0, 1)),
  bIsWorkFlow    FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bIsWorkFlow IN (0, 1)),
  vGuide         VARCHAR(1000) COLLATE GBKNOCASE,
  vTransName     VARCHAR(100) COLLATE GBKNOCASE,
  vTransApplink  VARCHAR(200) COLLATE GBKNOCASE,
  vWebpage       VARCHAR(200) COLLATE GBKNOCASE
);
CREATE UNIQUE INDEX UX_Sys_Functions_Name ON Sys_Functions (vFunctionName);

-- The function-settings window reads and posts through this view.
CREATE VIEW View_Sys_Functions AS
  SELECT iNo, vFunctionName, vAlias, vReceiptLink, vGuide, bActionRight, bIsWorkFlow,
         vTableName, vCodeField, vValueField, vOrderField, vOrderType
  FROM Sys_Functions;

CREATE TRIGGER View_Sys_Functions_Insert INSTEAD OF INSERT ON View_Sys_Functions
BEGIN
  INSERT INTO Sys_Functions (iNo, vFunctionName, vAlias, vReceiptLink, vGuide, bActionRight,
                             bIsWorkFlow, vTableName, vCodeField, vValueField, vOrderField,
                             vOrderType)
  VALUES (NEW.iNo, NEW.vFunctionName, NEW.vAlias, NEW.vReceiptLink, NEW.vGuide,
          NEW.bActionRight, NEW.bIsWorkFlow, NEW.vTableName, NEW.vCodeField,
          NEW.vValueField, NEW.vOrderField, NEW.vOrderType);
END;

CREATE TRIGGER View_Sys_Functions_Update INSTEAD OF UPDATE ON View_Sys_Functions
BEGIN
  UPDATE Sys_Functions
     SET iNo = NEW.iNo, vFunctionName = NEW.vFunctionName, vAlias = NEW.vAlias,
         vReceiptLink = NEW.vReceiptLink, vGuide = NEW.vGuide,
         bActionRight = NEW.bActionRight, bIsWorkFlow = NEW.bIsWorkFlow,
         vTableName = NEW.vTableName, vCodeField = NEW.vCodeField,
         vValueField = NEW.vValueField, vOrderField = NEW.vOrderField,
         vOrderType = NEW.vOrderType
   WHERE iNo = OLD.iNo;
END;

CREATE TRIGGER View_Sys_Functions_Delete INSTEAD OF DELETE ON View_Sys_Functions
BEGIN
  DELETE FROM Sys_Functions WHERE iNo = OLD.iNo;
END;

CREATE TABLE Sys_MenuManage (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vCode          VARCHAR(20) COLLATE GBKNOCASE,
  vAlias         VARCHAR(200) COLLATE GBKNOCASE,
  vFunctionName  VARCHAR(100) COLLATE GBKNOCASE,
  vApplink       VARCHAR(200) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  bVisible       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 1 CHECK (bVisible IN (0, 1)),
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT ''
);
CREATE INDEX IX_Sys_MenuManage_Code ON Sys_MenuManage (vCode);

CREATE TABLE Sys_Group (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vGroupID       VARCHAR(2) COLLATE GBKNOCASE CHECK (vGroupID IS NULL OR upper(vGroupID) GLOB '[A-Z][0-9]'),
  vGroupName     VARCHAR(50) COLLATE GBKNOCASE NOT NULL,
  vDescript      VARCHAR(200) COLLATE GBKNOCASE,
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  iCustCount     INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX UX_Sys_Group_Name ON Sys_Group (vGroupName);
CREATE UNIQUE INDEX UX_Sys_Group_ID ON Sys_Group (vGroupID);

CREATE TABLE Sys_SystemUser (
  iUserNo        INTEGER PRIMARY KEY AUTOINCREMENT,
  vUserName      VARCHAR(50) COLLATE GBKNOCASE NOT NULL,
  vName          VARCHAR(50) COLLATE GBKNOCASE,
  vPassword      VARCHAR(50) COLLATE BINARY,  -- passwords keep their letter case
  vDepartCode    VARCHAR(20) COLLATE GBKNOCASE,
  vDepartment    VARCHAR(100) COLLATE GBKNOCASE,
  vGroup         VARCHAR(200) COLLATE GBKNOCASE,
  vControlDepart VARCHAR(1000) COLLATE GBKNOCASE,
  bIsUse         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bIsUse IN (0, 1)),
  vKey           VARCHAR(100) COLLATE GBKNOCASE,
  vPosition      VARCHAR(50) COLLATE GBKNOCASE,
  vTel           VARCHAR(50) COLLATE GBKNOCASE,
  vMobile        VARCHAR(50) COLLATE GBKNOCASE,
  vMail          VARCHAR(100) COLLATE GBKNOCASE,
  vFax           VARCHAR(50) COLLATE GBKNOCASE
);
CREATE UNIQUE INDEX UX_Sys_SystemUser_Name ON Sys_SystemUser (vUserName);

CREATE TABLE Dic_Department (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vCode          VARCHAR(20) COLLATE GBKNOCASE NOT NULL,
  vDepartment    VARCHAR(100) COLLATE GBKNOCASE,
  vManager       VARCHAR(50) COLLATE GBKNOCASE,
  vSuperior      VARCHAR(50) COLLATE GBKNOCASE
);
CREATE UNIQUE INDEX UX_Dic_Department_Code ON Dic_Department (vCode);

-- A row applies to every user whose code begins with vUserCode.
CREATE TABLE Sys_UserProperties (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vUserCode      VARCHAR(50) COLLATE GBKNOCASE NOT NULL CHECK (vUserCode <> ''),
  vPropertyCode  VARCHAR(50) COLLATE GBKNOCASE NOT NULL,
  vPropertyValue VARCHAR(1000) COLLATE GBKNOCASE
);
CREATE INDEX IX_Sys_UserProperties_User ON Sys_UserProperties (vUserCode);

CREATE VIEW View_Sys_UserProperties AS
  SELECT vUserCode, vPropertyCode, vPropertyValue FROM Sys_UserProperties;

CREATE TABLE Sys_ActionRight (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vFunctionName  VARCHAR(100) COLLATE GBKNOCASE NOT NULL,
  vGroupID       VARCHAR(2) COLLATE GBKNOCASE,
  vUserName      VARCHAR(50) COLLATE GBKNOCASE,
  vActions       VARCHAR(500) COLLATE GBKNOCASE
);
CREATE INDEX IX_Sys_ActionRight_Function ON Sys_ActionRight (vFunctionName);

CREATE TABLE Sys_PageControl (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  vPageCaption   VARCHAR(100) COLLATE GBKNOCASE,
  vFunctionName  VARCHAR(20) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT ''
);
CREATE INDEX IX_Sys_PageControl_Receipt ON Sys_PageControl (vReceiptType);

CREATE TABLE Sys_CheckInput (
  iNo              INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType     VARCHAR(50) COLLATE GBKNOCASE,
  vTableName       VARCHAR(100) COLLATE GBKNOCASE,
  vControlName     VARCHAR(100) COLLATE GBKNOCASE,
  vCheckField      VARCHAR(50) COLLATE GBKNOCASE,
  vCaption         VARCHAR(100) COLLATE GBKNOCASE,
  vFieldType       VARCHAR(20) COLLATE GBKNOCASE,
  vMatchDictionary VARCHAR(4000) COLLATE GBKNOCASE,
  vFieldChoices    VARCHAR(4000) COLLATE GBKNOCASE,
  vDefaultValue    VARCHAR(200) COLLATE GBKNOCASE,
  bCheckInput      FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bCheckInput IN (0, 1)),
  bCheckSame       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bCheckSame IN (0, 1)),
  bRecordEdit      FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bRecordEdit IN (0, 1)),
  vAllowedUsers    VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT ''
);
CREATE INDEX IX_Sys_CheckInput_Table ON Sys_CheckInput (vTableName, vReceiptType);
CREATE INDEX IX_Sys_CheckInput_Receipt ON Sys_CheckInput (vReceiptType);

CREATE TABLE Sys_initCols (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  vKeyField      VARCHAR(50) COLLATE GBKNOCASE,
  vCaption       VARCHAR(100) COLLATE GBKNOCASE,
  iWidth         INTEGER,
  bReadOnly      FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bReadOnly IN (0, 1)),
  bShow          FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 1 CHECK (bShow IN (0, 1))
);
CREATE INDEX IX_Sys_initCols_Receipt ON Sys_initCols (vReceiptType);

CREATE TABLE Sys_Popupmenu (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vFunctionName  VARCHAR(100) COLLATE GBKNOCASE,
  vCode          VARCHAR(20) COLLATE GBKNOCASE,
  Caption        VARCHAR(200) COLLATE GBKNOCASE,
  Hint           VARCHAR(200) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  bSignExcel     FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bSignExcel IN (0, 1)),
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT ''
);
CREATE INDEX IX_Sys_Popupmenu_Function ON Sys_Popupmenu (vFunctionName, vCode);

-- bDisplay stays nullable: NULL means "never set" and hides the field like 0.
CREATE TABLE Sys_TableDictionary (
  iNo              INTEGER PRIMARY KEY AUTOINCREMENT,
  vTableName       VARCHAR(100) COLLATE GBKNOCASE NOT NULL,
  vFieldName       VARCHAR(50) COLLATE GBKNOCASE NOT NULL,
  vFieldDescribe   VARCHAR(100) COLLATE GBKNOCASE,
  bDisplay         FLAG CHECK (bDisplay IN (0, 1)),
  vFieldType       VARCHAR(50) COLLATE GBKNOCASE,
  vMatchDictionary VARCHAR(4000) COLLATE GBKNOCASE,
  vIDField         VARCHAR(50) COLLATE GBKNOCASE,
  vFieldChoices    VARCHAR(4000) COLLATE GBKNOCASE,
  vDefaultValue    VARCHAR(200) COLLATE GBKNOCASE,
  bCanBeNull       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 1 CHECK (bCanBeNull IN (0, 1)),
  vMemo            VARCHAR(1000) COLLATE GBKNOCASE,
  iLabelLeft       INTEGER DEFAULT 0,
  iLabelTop        INTEGER DEFAULT 0,
  iLabelWidth      INTEGER DEFAULT 0,
  iLabelHeight     INTEGER DEFAULT 0,
  iEditLeft        INTEGER DEFAULT 0,
  iEditTop         INTEGER DEFAULT 0,
  iEditWidth       INTEGER DEFAULT 0,
  iEditHeight      INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX UX_Sys_TableDictionary_Field ON Sys_TableDictionary (vTableName, vFieldName);

CREATE TABLE Dic_DictEditor (
  iNo               INTEGER PRIMARY KEY AUTOINCREMENT,
  vDictTableName    VARCHAR(100) COLLATE GBKNOCASE NOT NULL,
  vDictTableCaption VARCHAR(200) COLLATE GBKNOCASE,
  bShare            FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedGroups    VARCHAR(200) COLLATE GBKNOCASE,
  vAllowedUsers     VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT ''
);

CREATE TABLE Sys_Options (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vKeyName       VARCHAR(50) COLLATE GBKNOCASE NOT NULL,
  vKeyValue      VARCHAR(1000) COLLATE GBKNOCASE,
  vUserID        VARCHAR(50) COLLATE GBKNOCASE
);
CREATE UNIQUE INDEX UX_Sys_Options_Name ON Sys_Options (vKeyName);

CREATE TABLE Sys_ReceiptNoSetting (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptName   VARCHAR(100) COLLATE GBKNOCASE NOT NULL,
  vTableName     VARCHAR(100) COLLATE GBKNOCASE,
  vMark          VARCHAR(20) COLLATE GBKNOCASE,
  vTime          VARCHAR(10) COLLATE GBKNOCASE,
  vLink          VARCHAR(5) COLLATE GBKNOCASE DEFAULT '-',
  iLength        INTEGER DEFAULT 3,
  vGenDate       VARCHAR(10) COLLATE GBKNOCASE,
  iCurrentValue  INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX UX_Sys_ReceiptNoSetting_Mark ON Sys_ReceiptNoSetting (vMark);
CREATE INDEX IX_Sys_ReceiptNoSetting_Name ON Sys_ReceiptNoSetting (vReceiptName);

-- dDate is ours: the log has no time column otherwise.
CREATE TABLE Sys_Log (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vWindowsName   VARCHAR(200) COLLATE GBKNOCASE,
  vOperation     VARCHAR(20) COLLATE GBKNOCASE,
  vComputerName  VARCHAR(100) COLLATE GBKNOCASE,
  vComputerIP    VARCHAR(50) COLLATE GBKNOCASE,
  vLogUserName   VARCHAR(50) COLLATE GBKNOCASE,
  vFunctionName  VARCHAR(100) COLLATE GBKNOCASE,
  vApplink       VARCHAR(200) COLLATE GBKNOCASE,
  dDate          DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);

-- The audit insert names no time, so the default supplies it.
CREATE TABLE Sys_RecordEdit (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  vTableName     VARCHAR(100) COLLATE GBKNOCASE,
  vCheckField    VARCHAR(50) COLLATE GBKNOCASE,
  iKeyvalue      INTEGER,
  vValue         VARCHAR(4000) COLLATE GBKNOCASE,
  vValueEdit     VARCHAR(4000) COLLATE GBKNOCASE,
  vEditor        VARCHAR(50) COLLATE GBKNOCASE,
  dEditDate      DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);
CREATE INDEX IX_Sys_RecordEdit_Key ON Sys_RecordEdit (vTableName, iKeyvalue);

CREATE TABLE Sys_RecordDelete (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vTableName     VARCHAR(100) COLLATE GBKNOCASE,
  vTableDetail   VARCHAR(100) COLLATE GBKNOCASE,
  iKeyvalue      INTEGER,
  vValue         VARCHAR(65535) COLLATE GBKNOCASE,
  vValueDetail   VARCHAR(65535) COLLATE GBKNOCASE,
  vUserName      VARCHAR(50) COLLATE GBKNOCASE,
  dDeleteDate    DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);
CREATE INDEX IX_Sys_RecordDelete_Key ON Sys_RecordDelete (vTableName, iKeyvalue);

-- Rows are addressed by vFileName + vExt; the expression index serves that lookup as the server
-- writes it, (vFileName || vExt) COLLATE GBKNOCASE.
CREATE TABLE Sys_FileBase (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vFileName      VARCHAR(255) COLLATE GBKNOCASE NOT NULL,
  vExt           VARCHAR(100) COLLATE GBKNOCASE NOT NULL DEFAULT '',
  vOwner         VARCHAR(50) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  vDescription   VARCHAR(8000) COLLATE GBKNOCASE,
  imgFileData    BLOB
);
CREATE UNIQUE INDEX UX_Sys_FileBase_Name ON Sys_FileBase (vFileName, vExt);
CREATE INDEX IX_Sys_FileBase_Path ON Sys_FileBase ((vFileName || vExt) COLLATE GBKNOCASE);
CREATE INDEX IX_Sys_FileBase_Ext ON Sys_FileBase (vExt, vFileName);

CREATE TABLE Sys_ClientUpdate (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vFilePath      VARCHAR(255) COLLATE GBKNOCASE,
  vFileName      VARCHAR(255) COLLATE GBKNOCASE,
  dFileDate      DATETIME,
  vDepartment    VARCHAR(100) COLLATE GBKNOCASE,
  vVersion       VARCHAR(50) COLLATE GBKNOCASE,
  imgFile        BLOB
);

CREATE TABLE Sys_CustomerTrans (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vCustomerType1 VARCHAR(50) COLLATE GBKNOCASE,
  iCustomerNo1   INTEGER,
  vCustomerType2 VARCHAR(50) COLLATE GBKNOCASE,
  iCustomerNo2   INTEGER,
  dDate          DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);
CREATE INDEX IX_Sys_CustomerTrans_1 ON Sys_CustomerTrans (vCustomerType1, iCustomerNo1);
CREATE INDEX IX_Sys_CustomerTrans_2 ON Sys_CustomerTrans (vCustomerType2, iCustomerNo2);

CREATE TABLE Sys_ReportRelation (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vRelationName  VARCHAR(100) COLLATE GBKNOCASE,
  vApplink       VARCHAR(200) COLLATE GBKNOCASE,
  vKeyField      VARCHAR(50) COLLATE GBKNOCASE
);

-- Approved computers (the table named by the row of the computer-registration function).
CREATE TABLE Sys_Computer (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vComputerName  VARCHAR(100) COLLATE GBKNOCASE,
  vMacAddress    VARCHAR(50) COLLATE GBKNOCASE,
  dDate          DATETIME,
  vUserName      VARCHAR(50) COLLATE GBKNOCASE,
  vLimitTime     VARCHAR(50) COLLATE GBKNOCASE,
  vLimitWeek     VARCHAR(50) COLLATE GBKNOCASE,
  bRegistered    FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bRegistered IN (0, 1)),
  bAllUsers      FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bAllUsers IN (0, 1))
);
CREATE INDEX IX_Sys_Computer_Mac ON Sys_Computer (vMacAddress);

-- Notice kinds (the table named by the row of the notice-settings function).
CREATE TABLE Dic_Notice (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vKind          VARCHAR(50) COLLATE GBKNOCASE NOT NULL,
  vUserName      VARCHAR(4000) COLLATE GBKNOCASE,
  bSign          FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bSign IN (0, 1)),
  vSigner        VARCHAR(50) COLLATE GBKNOCASE,
  iLimitDays     INTEGER DEFAULT 0
);

-- Navigation pages: administrators add one column per navigation marker, each holding a
-- procedure name.
CREATE TABLE sys_nav (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vDep           VARCHAR(100) COLLATE GBKNOCASE
);
CREATE INDEX IX_sys_nav_Dep ON sys_nav (vDep);

-- bComplete has no writer among the clients, so new messages start pending.
CREATE TABLE Msg_Message (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  iPosition      INTEGER DEFAULT 0,
  vSender        VARCHAR(50) COLLATE GBKNOCASE,
  vReceiver      VARCHAR(50) COLLATE GBKNOCASE,
  vMessage       VARCHAR(4000) COLLATE GBKNOCASE,
  vApp           VARCHAR(1000) COLLATE GBKNOCASE,
  iColor         INTEGER DEFAULT 0,
  bImmediate     FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bImmediate IN (0, 1)),
  dTime          DATETIME,
  bComplete      FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bComplete IN (0, 1)),
  vOwner         VARCHAR(50) COLLATE GBKNOCASE
);
CREATE INDEX IX_Msg_Message_Pending ON Msg_Message (bComplete, vReceiver, iNo);

CREATE TABLE WF_FlowSetup (
  iNo                INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType       VARCHAR(50) COLLATE GBKNOCASE,
  vWFCode            VARCHAR(20) COLLATE GBKNOCASE,
  vName              VARCHAR(100) COLLATE GBKNOCASE,
  bStart             FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bStart IN (0, 1)),
  bEnd               FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bEnd IN (0, 1)),
  bDepartManager     FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bDepartManager IN (0, 1)),
  bRedo              FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bRedo IN (0, 1)),
  vAllowedUsers      VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  vScript            VARCHAR(4000) COLLATE GBKNOCASE,
  vOriginReceiptType VARCHAR(50) COLLATE GBKNOCASE,
  vAPPlink           VARCHAR(200) COLLATE GBKNOCASE,
  vReturnWFCode      VARCHAR(20) COLLATE GBKNOCASE,
  iLimitDays         INTEGER DEFAULT 0
);
CREATE INDEX IX_WF_FlowSetup_Receipt ON WF_FlowSetup (vReceiptType, vWFCode);

CREATE TABLE WF_SignRecord (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  iReceiptNo     INTEGER,
  vName          VARCHAR(100) COLLATE GBKNOCASE,
  vSigner        VARCHAR(50) COLLATE GBKNOCASE,
  bPass          FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bPass IN (0, 1)),
  dSignDate      DATETIME,
  vNotion        VARCHAR(1000) COLLATE GBKNOCASE
);
CREATE INDEX IX_WF_SignRecord_Receipt ON WF_SignRecord (vReceiptType, iReceiptNo);

CREATE TABLE Doc_FTP (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vMainKind      VARCHAR(50) COLLATE GBKNOCASE,
  iCustomerNo    INTEGER,
  vKind          VARCHAR(50) COLLATE GBKNOCASE,
  vFileName      VARCHAR(255) COLLATE GBKNOCASE,
  vTopic         VARCHAR(200) COLLATE GBKNOCASE,
  dDate          DATETIME,
  vVersion       VARCHAR(50) COLLATE GBKNOCASE
);
CREATE INDEX IX_Doc_FTP_Owner ON Doc_FTP (vMainKind, iCustomerNo);

-- Catalogue emulation: report views are created through the server, which records their
-- original text here so catalogue queries answer the text as it was written.
CREATE TABLE Sys_ViewSource (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vViewName      VARCHAR(128) COLLATE GBKNOCASE NOT NULL,
  vSource        VARCHAR(65535) COLLATE GBKNOCASE
);
CREATE UNIQUE INDEX UX_Sys_ViewSource_Name ON Sys_ViewSource (vViewName);

CREATE VIEW sysobjects AS
  SELECT iNo AS id, vViewName AS name, 'V' COLLATE GBKNOCASE AS xtype FROM Sys_ViewSource;

-- One row per view: colid, the place of a row when a catalogue splits a long text, is always 1.
CREATE VIEW syscomments AS
  SELECT iNo AS id, 1 AS colid, vSource AS text FROM Sys_ViewSource;

-- Dictionaries ---------------------------------------------------------------------------

CREATE TABLE Dic_ProductType (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  vProductType   VARCHAR(200) COLLATE GBKNOCASE
);
CREATE INDEX IX_Dic_ProductType_Receipt ON Dic_ProductType (vReceiptType, vProductType);

CREATE TABLE Dic_PhoneKind (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vPhoneKind     VARCHAR(50) COLLATE GBKNOCASE NOT NULL
);

CREATE TABLE Dic_PositionRole (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vType          VARCHAR(50) COLLATE GBKNOCASE,
  vPositionRole  VARCHAR(1000) COLLATE GBKNOCASE
);

-- The cards' province/city tree: provinces have two-character codes, their cities longer ones
-- beginning with the province's.
CREATE TABLE Dic_City (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vCode          VARCHAR(20) COLLATE GBKNOCASE NOT NULL,
  vCity          VARCHAR(50) COLLATE GBKNOCASE NOT NULL
);
CREATE UNIQUE INDEX UX_Dic_City_Code ON Dic_City (vCode);

-- Parties ---------------------------------------------------------------------------------

CREATE TABLE Cust_Channel (
  iCustomerNo    INTEGER PRIMARY KEY AUTOINCREMENT,
  vCustomerName  VARCHAR(200) COLLATE GBKNOCASE NOT NULL
);

CREATE TABLE Cust_Customer (
  iCustomerNo    INTEGER PRIMARY KEY AUTOINCREMENT,
  vCustomerName  VARCHAR(200) COLLATE GBKNOCASE NOT NULL,
  vShortName     VARCHAR(100) COLLATE GBKNOCASE,
  vCustomerKind  VARCHAR(50) COLLATE GBKNOCASE,
  vIndustry      VARCHAR(50) COLLATE GBKNOCASE,
  vSource        VARCHAR(50) COLLATE GBKNOCASE,
  vTel           VARCHAR(50) COLLATE GBKNOCASE,
  vFax           VARCHAR(50) COLLATE GBKNOCASE,
  vMail          VARCHAR(100) COLLATE GBKNOCASE,
  vWeb           VARCHAR(200) COLLATE GBKNOCASE,
  vAddress       VARCHAR(200) COLLATE GBKNOCASE,
  vMemo          VARCHAR(4000) COLLATE GBKNOCASE,
  vBusiness      VARCHAR(1000) COLLATE GBKNOCASE,
  vMobile        VARCHAR(50) COLLATE GBKNOCASE,
  vCityCode      VARCHAR(20) COLLATE GBKNOCASE,
  vProvince      VARCHAR(50) COLLATE GBKNOCASE,
  vCity          VARCHAR(50) COLLATE GBKNOCASE,
  vOwner         VARCHAR(50) COLLATE GBKNOCASE,
  vAutoTrans     VARCHAR(50) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  bDeleted       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bDeleted IN (0, 1)),
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  vReceiptNo     VARCHAR(50) COLLATE GBKNOCASE,
  vCreator       VARCHAR(50) COLLATE GBKNOCASE,
  dCreateDate    DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  vEditor        VARCHAR(50) COLLATE GBKNOCASE,
  dEditDate      DATETIME
);
-- The list pages a million rows: owner (rights filter, quota count), names (duplicate check,
-- sorting), creation date (sorting, date search); the rights filter is an OR over several
-- columns, so each leg gets its own index.
CREATE INDEX IX_Cust_Customer_Owner ON Cust_Customer (vOwner, bDeleted);
CREATE INDEX IX_Cust_Customer_Name ON Cust_Customer (vCustomerName);
CREATE INDEX IX_Cust_Customer_ShortName ON Cust_Customer (vShortName);
CREATE INDEX IX_Cust_Customer_Created ON Cust_Customer (dCreateDate);
CREATE INDEX IX_Cust_Customer_Shared ON Cust_Customer (bShare) WHERE bShare = 1;
CREATE INDEX IX_Cust_Customer_Kind ON Cust_Customer (vCustomerKind);
CREATE UNIQUE INDEX UX_Cust_Customer_ReceiptNo ON Cust_Customer (vReceiptNo)
  WHERE vReceiptNo IS NOT NULL AND vReceiptNo <> '';

-- Suppliers: the customer columns without vBusiness and vAutoTrans, with product types.
CREATE TABLE Cust_Supplier (
  iCustomerNo    INTEGER PRIMARY KEY AUTOINCREMENT,
  vCustomerName  VARCHAR(200) COLLATE GBKNOCASE NOT NULL,
  vShortName     VARCHAR(100) COLLATE GBKNOCASE,
  vCustomerKind  VARCHAR(50) COLLATE GBKNOCASE,
  vIndustry      VARCHAR(50) COLLATE GBKNOCASE,
  vSource        VARCHAR(50) COLLATE GBKNOCASE,
  vTel           VARCHAR(50) COLLATE GBKNOCASE,
  vFax           VARCHAR(50) COLLATE GBKNOCASE,
  vMail          VARCHAR(100) COLLATE GBKNOCASE,
  vWeb           VARCHAR(200) COLLATE GBKNOCASE,
  vAddress       VARCHAR(200) COLLATE GBKNOCASE,
  vMemo          VARCHAR(4000) COLLATE GBKNOCASE,
  vMobile        VARCHAR(50) COLLATE GBKNOCASE,
  vCityCode      VARCHAR(20) COLLATE GBKNOCASE,
  vProvince      VARCHAR(50) COLLATE GBKNOCASE,
  vCity          VARCHAR(50) COLLATE GBKNOCASE,
  vProductType   VARCHAR(1000) COLLATE GBKNOCASE,
  vOwner         VARCHAR(50) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  bDeleted       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bDeleted IN (0, 1)),
  vReceiptType   VARCHAR(50) COLLATE GBKNOCASE,
  vReceiptNo     VARCHAR(50) COLLATE GBKNOCASE,
  vCreator       VARCHAR(50) COLLATE GBKNOCASE,
  dCreateDate    DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  vEditor        VARCHAR(50) COLLATE GBKNOCASE,
  dEditDate      DATETIME
);
CREATE INDEX IX_Cust_Supplier_Owner ON Cust_Supplier (vOwner, bDeleted);
CREATE INDEX IX_Cust_Supplier_Name ON Cust_Supplier (vCustomerName);
CREATE INDEX IX_Cust_Supplier_Created ON Cust_Supplier (dCreateDate);
CREATE UNIQUE INDEX UX_Cust_Supplier_ReceiptNo ON Cust_Supplier (vReceiptNo)
  WHERE vReceiptNo IS NOT NULL AND vReceiptNo <> '';

-- vType names the kind of party ("客户", "供应商", ...) whose table holds iCustomerNo.
CREATE TABLE Cust_Contacts (
  iContactNo     INTEGER PRIMARY KEY AUTOINCREMENT,
  vType          VARCHAR(50) COLLATE GBKNOCASE,
  iCustomerNo    INTEGER,
  vContact       VARCHAR(50) COLLATE GBKNOCASE,
  vSex           VARCHAR(4) COLLATE GBKNOCASE,
  vPositionRole  VARCHAR(200) COLLATE GBKNOCASE,
  vContactEn     VARCHAR(100) COLLATE GBKNOCASE,
  dBirthDay      DATETIME,
  vDepartment    VARCHAR(100) COLLATE GBKNOCASE,
  vPosition      VARCHAR(50) COLLATE GBKNOCASE,
  bFirst         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bFirst IN (0, 1)),
  vMobile        VARCHAR(50) COLLATE GBKNOCASE,
  vMail          VARCHAR(100) COLLATE GBKNOCASE,
  vOwner         VARCHAR(50) COLLATE GBKNOCASE,
  bDeleted       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bDeleted IN (0, 1)),
  vCreator       VARCHAR(50) COLLATE GBKNOCASE,
  dCreateDate    DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  vEditor        VARCHAR(50) COLLATE GBKNOCASE,
  dEditDate      DATETIME
);
CREATE INDEX IX_Cust_Contacts_Party ON Cust_Contacts (vType, iCustomerNo);

-- vPhoneZone is read by the record view.
CREATE TABLE Cust_PhoneBook (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  iContactNo     INTEGER,
  vContact       VARCHAR(50) COLLATE GBKNOCASE,
  iCustomerNo    INTEGER,
  iRowNo         INTEGER,
  vPhoneKind     VARCHAR(50) COLLATE GBKNOCASE,
  vPhoneZone     VARCHAR(20) COLLATE GBKNOCASE,
  vPhoneNumber   VARCHAR(50) COLLATE GBKNOCASE,
  bDeleted       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bDeleted IN (0, 1))
);
CREATE INDEX IX_Cust_PhoneBook_Contact ON Cust_PhoneBook (iContactNo, iRowNo);
CREATE INDEX IX_Cust_PhoneBook_Party ON Cust_PhoneBook (iCustomerNo, vContact);

-- Follow-ups are edited by the approval editor, so they carry the approval columns.
CREATE TABLE Cust_Record (
  iNo            INTEGER PRIMARY KEY AUTOINCREMENT,
  vType          VARCHAR(50) COLLATE GBKNOCASE,
  iCustomerNo    INTEGER,
  vCustomerName  VARCHAR(200) COLLATE GBKNOCASE,
  dDate          DATETIME,
  dRemindDate    DATETIME,
  vUserName      VARCHAR(50) COLLATE GBKNOCASE,
  vSeller        VARCHAR(50) COLLATE GBKNOCASE,
  vCustTel       VARCHAR(50) COLLATE GBKNOCASE,
  vContact       VARCHAR(50) COLLATE GBKNOCASE,
  vTopic         VARCHAR(200) COLLATE GBKNOCASE,
  vText          VARCHAR(4000) COLLATE GBKNOCASE,
  vSignState     VARCHAR(20) COLLATE GBKNOCASE,
  vSigner        VARCHAR(50) COLLATE GBKNOCASE,
  dSignDate      DATETIME,
  vSignUsers     VARCHAR(1000) COLLATE GBKNOCASE,
  vOwner         VARCHAR(50) COLLATE GBKNOCASE,
  bShare         FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bShare IN (0, 1)),
  vAllowedUsers  VARCHAR(4000) COLLATE GBKNOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '',
  vAllowedGroups VARCHAR(200) COLLATE GBKNOCASE,
  bDeleted       FLAG NOT NULL ON CONFLICT REPLACE DEFAULT 0 CHECK (bDeleted IN (0, 1)),
  vCreator       VARCHAR(50) COLLATE GBKNOCASE,
  dCreateDate    DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  vEditor        VARCHAR(50) COLLATE GBKNOCASE,
  dEditDate      DATETIME
);
CREATE INDEX IX_Cust_Record_Party ON Cust_Record (vType, iCustomerNo, dDate);
CREATE INDEX IX_Cust_Record_Remind ON Cust_Record (vUserName, dRemindDate);
CREATE INDEX IX_Cust_Record_Owner ON Cust_Record (vOwner);
CREATE INDEX IX_Cust_Record_Date ON Cust_Record (dDate);
