#pragma once

// The client's one database connection: every operation calls one remote function of the
// application server, or composes SQL and sends it through one. Who is logged in is read from
// TGlobal at each call; the session token the server handed out with the login travels with
// every call.
//
// A call waits for its reply while the Qt event loop keeps running (TRemoteWait): the windows
// repaint, the user's input is dropped, and periodic work lets its tick pass. Another call that
// starts meanwhile all the same is refused with an error; a reply that arrives after its call gave
// up is dropped.

#include "platform/remote/remoteclient.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <memory>
#include <string>

class TZelvoConnection final : public HostSingleton<IConnectionEx> {
public:
    // Port is text, as TGlobal keeps it; a text that is no number gives port 0.
    TZelvoConnection(std::string Server, const std::string& Port, tarvix::remote::ClientOptions Options = {});
    ~TZelvoConnection();

    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;

    std::string GetRemoteCasher() override;
    // A refused login shows the server's text and answers false. A missing dataset is made;
    // the caller owns it.
    bool RemoteLogin(TDataSet*& DataSet, const std::string& ServerAddr, const std::string& UserName,
        const std::string& Password, const std::string& ComputerName, const std::string& MacAddress,
        const std::string& ClientDate) override;
    // Ends the session the login opened; the next calls but the login's are refused.
    bool RemoteLogout() override;
    std::unique_ptr<TClientDataSet> OpenQuery(const std::string& SQL) override;
    void OpenQueryInto(TClientDataSet*& DataSet, const std::string& SQL) override;
    // With an owner, the dataset is freed together with it (through a holder object that is the
    // owner's child); without one, the caller frees it.
    TClientDataSet* NewClientDataSet(TComponent* AOwner) override;
    bool OpenPageQuery(TClientDataSet* DataSet, const std::string& Qry, const std::string& OrderField,
        const std::string& OrderType, std::int32_t StartID, std::int32_t RecordCount) override;
    bool OpenPageQueryEx(TClientDataSet* DataSet, const std::string& FunctionName, const std::string& TableName,
        const std::string& OrderField, const std::string& OrderType, const std::string& Params, std::int32_t StartID,
        std::int32_t RecordCount, std::int32_t& Total) override;
    void RefreshQuery(TClientDataSet* DataSet, const std::string& SQL) override;
    void CopyClientData(TDataSet* Source, TDataSet* Dest) override;
    bool FileBaseExists(const std::string& FileName) override;
    void SaveToFileBase(const std::string& Owner, const std::string& FileName, TStream& Stream) override;
    void LoadFromFileBase(std::string& Owner, const std::string& FileName, TStream& Stream) override;
    bool SetDataRight(const std::string& TableName, const std::string& KeyField, const std::string& KeyValue,
        bool Share, const std::string& AllowedUsers, std::string& Description) override;
    bool GetDataRight(const std::string& TableName, const std::string& KeyField, const std::string& KeyValue,
        std::string& Owner, bool& Share, std::string& AllowedUsers, std::string& Description) override;
    void AssignString(const std::string& Source, std::string& Dest) override;
    bool ExecSQL(const std::string& SQL) override;
    void* GetInnerConnection() override;

    void DelegatedProc1() override;
    void DelegatedProc2() override;
    void DelegatedProc3() override;
    // Only the lengths are answered; the buffers are left alone.
    bool GetUserInfo(
        std::int32_t& UserNo, char* UserName, std::int32_t& UserNameLen, char* Name, std::int32_t& NameLen) override;
    std::int32_t ShowAssignDataTo(const char* TableName, const char* KeyField, const char* KeyValues) override;
    bool ShowTransDataTo(const char* TableName, const char* KeyField, const char* KeyValues) override;
    std::int32_t ShowChangeShareState(const char* TableName, const char* KeyField, const char* KeyValues) override;
    bool GetDataRightFilter(char* Dest, std::int32_t& Len) override;
    bool GetLastGroup(char* Dest, std::int32_t& Len) override;
    bool DoPost(TDataSet* DataSet, const char* TableName, const char* KeyField, bool Multi) override;
    bool DeleteWithLog(TDataSet* DataSet, const char* TableName, const char* KeyField) override;
    std::int32_t DoDeleteEx(const char* TableMaster, const char* TableDetail, const char* KeyField,
        const char* LinkField, std::int32_t KeyValue) override;
    std::int32_t DoPostMasterDetail(TDataSet* Master, TDataSet* Detail, const char* TableMaster,
        const char* TableDetail, const char* KeyFieldMaster, const char* KeyFieldDetail, const char* LinkField,
        std::int32_t& LocateNo) override;
    bool DoPostWithIdentity(
        TDataSet* DataSet, const char* TableName, const char* KeyField, std::int32_t& Identity) override;
    std::int32_t GetLastIdentity() override;
    std::int32_t ExecWithIdentity(const std::string& SQL, std::int32_t& Identity) override;
    void SaveStreamComm(
        const std::string& TableName, const std::string& FieldName, const std::string& Where, TStream& Stream) override;
    // The stream holds exactly the blob afterwards, positioned at 0.
    void LoadStreamComm(
        const std::string& TableName, const std::string& FieldName, const std::string& Where, TStream& Stream) override;

    void GetIniText(const std::string& FileName, std::string& Text) override;
    bool GetUserMsg(TDataSet* DataSet, std::int32_t iNo) override;
    bool DelUserMsg(std::int32_t iNo) override;
    void SendSMS(const std::string& CustKind, const std::string& CustTable, const std::string& Custlist,
        const std::string& Params, const std::string& Mobiles, const std::string& Msg, const std::string& Operator,
        bool bCust, bool bContact, std::string& Reply) override;
    bool ClearMem() override;
    std::unique_ptr<TClientDataSet> GetGlobalData(const QString& ID, const std::string& Filter) override;
    TDateTime GetServerDate() override;

    // GetRemoteQuery asking the server to run the text only when it only reads.
    std::unique_ptr<TClientDataSet> OpenReadOnlyQuery(const std::string& SQL) override;

private:
    tarvix::remote::Value Call(const std::string& Function, const tarvix::remote::Record& Params,
        tarvix::remote::Kind Expected, tarvix::remote::DataSetSink* Rows = nullptr);
    bool CallBoolean(const std::string& Function, const tarvix::remote::Record& Params);
    std::string CallText(const std::string& Function, const tarvix::remote::Record& Params);
    tarvix::remote::DataSet Query(const std::string& SQL);

    std::unique_ptr<tarvix::remote::RemoteClient> FClient;
    std::int32_t FLastIdentity = 0;
    // What the latest data-right filter was built for.
    std::string FLastUserName;
    std::string FLastGroup;
};
