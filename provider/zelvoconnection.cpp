/*
 * Carries out the provider's operations on queries, stored files, records, messages and rights by
 * calling named functions on a remote server. An operation packs its arguments into a record and
 * passes it to Call with the kind of reply it can use; a reply of another kind, a timeout or a
 * server error leaves as an exception. Rows are either collected in a ClientDataSetRows and filled
 * into a dataset after the call, or converted from the returned value. The current user comes from
 * the TGlobal singleton, which must therefore be set up before operations that name an editor or
 * user.
 */
#include "provider/zelvoconnection.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "platform/text/streamstrings.h"
#include "provider/commutils.h"
#include "provider/datasetconversion.h"
#include "zaru/core/dialogs.h"
#include "zaru/core/global.h"
#include "zaru/core/remotewait.h"

#include <QObject>

#include <algorithm>
#include <charconv>
#include <stdexcept>

using tarvix::remote::Kind;
using tarvix::remote::Record;
using tarvix::remote::Value;
using tarvix::text::quoted;
using tarvix::text::quotesDoubled;
namespace remote = tarvix::remote;

namespace {

// Frees a dataset together with the QObject it is a child of.
class DataSetHolder final : public QObject {
public:
    explicit DataSetHolder(QObject* owner)
        : QObject(owner)
    { }
    // Points into this holder, so it must not be deleted by itself; it ends with the holder, that
    // is, with the holder's owner.
    TClientDataSet* dataSet() { return &dataSet_; }

private:
    TClientDataSet dataSet_;
};

// Reads leading digits and stops at the first other character. Text without a number, such as ""
// or "abc", leaves the port at 0 and raises nothing here.
int portNumber(const std::string& text)
{
    int port = 0;
    std::from_chars(text.data(), text.data() + text.size(), port);
    return port;
}

// Looked up on each use and not kept, so an operation sees the user and server as they are set at
// that moment.
const TGlobal& global()
{
    return *TGlobal::GetInstance();
}

// Constructing a std::string from a null pointer is undefined, so the char* parameters of the
// interface pass through here first.
std::string orEmpty(const char* value)
{
    return value ? value : "";
}

remote::Bytes bytesOf(const TStream& stream)
{
    return {stream.bytes().begin(), stream.bytes().end()};
}

// Puts a new stream in place of the old one, so nothing of a longer earlier content remains behind
// shorter bytes.
void replaceContent(TStream& stream, const remote::Bytes& bytes)
{
    stream = TStream(std::string(bytes.begin(), bytes.end()));
}

// Takes the one record the dataset stands on: the caller's cursor decides what is sent.
remote::DataSet currentRecord(const TDataSet& data)
{
    remote::DataSet record;
    CurrentRecordToRtcDataSet(data, record, true);
    return record;
}

// Turns a null dataset into an exception with a text for the user, before anything is
// dereferenced.
TDataSet& required(TDataSet* data)
{
    if (!data)
        throw std::invalid_argument("没有数据集");
    return *data;
}

// The part of a stored file name from its first "." on is its extension; a name without "." is
// all extension. The extension holds at most 100 characters: cut, the file would no longer be
// found by its whole name, so a longer one is refused.
std::pair<std::string, std::string> splitFileName(const std::string& FileName)
{
    constexpr std::size_t MaxExtension = 100;
    // Splits at the first dot, not the last: "a.b.txt" gives "a" and ".b.txt", and "readme" gives
    // "" and "readme". Joined again, the parts are the whole name, which the conditions on
    // vFileName + vExt depend on.
    const std::size_t dot = FileName.find('.');
    std::string name = dot == std::string::npos ? std::string() : FileName.substr(0, dot);
    std::string ext = dot == std::string::npos ? FileName : FileName.substr(dot);
    // Counts characters, not bytes: in UTF-8 the bytes after a character's first have the top bits
    // 10 and are skipped. ".文" has four bytes but counts as 2.
    const auto characters
        = std::count_if(ext.begin(), ext.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    if (static_cast<std::size_t>(characters) > MaxExtension)
        throw std::invalid_argument(
            "文件名从第一个“.”起超过" + std::to_string(MaxExtension) + "个字符，不能保存：" + FileName);
    return {name, ext};
}

} // namespace

TZelvoConnection::TZelvoConnection(std::string Server, const std::string& Port, remote::ClientOptions Options)
    : FClient(std::make_unique<remote::RemoteClient>(std::move(Server), portNumber(Port), std::move(Options)))
{
    // Runs while a reply is awaited, so timers and windows stay alive. It is also how a second
    // call can start during the first, the case Call has to refuse.
    FClient->setWaitHook([] { TRemoteWait::ProcessEvents(); });
}

TZelvoConnection::~TZelvoConnection() = default;

HRESULT TZelvoConnection::QueryInterface(const TGUID& iid, void** obj) noexcept
{
    return QueryInterfaceOf<IConnectionEx>(this, iid, obj);
}

// ---- the remote call ---------------------------------------------------------------------------

Value TZelvoConnection::Call(
    const std::string& Function, const Record& Params, Kind Expected, remote::DataSetSink* Rows)
{
    // A call started while another waits is refused here, before it reaches the server.
    const TRemoteWait waiting(Function);
    // The guard above lasts until this returns or throws, so a failed call does not leave the
    // connection marked as waiting.
    return FClient->call(Function, Params, Expected, Rows);
}

bool TZelvoConnection::CallBoolean(const std::string& Function, const Record& Params)
{
    return Call(Function, Params, Kind::Boolean).asBoolean();
}

std::string TZelvoConnection::CallText(const std::string& Function, const Record& Params)
{
    return Call(Function, Params, Kind::Text).asText();
}

remote::DataSet TZelvoConnection::Query(const std::string& SQL)
{
    // The reply is a temporary, so its rows are moved out instead of copied.
    return std::move(Call("GetRemoteQuery", {{"Qry", SQL}}, Kind::DataSet).asDataSet());
}

// ---- operations in declared order --------------------------------------------------------------

std::string TZelvoConnection::GetRemoteCasher()
{
    // Moves the client to the server and port now set in TGlobal; calls made after this one go
    // there too.
    FClient->setServer(global().Server, portNumber(global().Port));
    return CallText("GetRemoteCasher", {});
}

// The reply is a record with numbered fields: "1" says whether the login was accepted, "2" holds
// the text for a refusal and "3" the user's dataset. A refusal is shown and returns false, while a
// broken reply throws.
bool TZelvoConnection::RemoteLogin(TDataSet*& DataSet, const std::string& ServerAddr, const std::string& UserName,
    const std::string& Password, const std::string& ComputerName, const std::string& MacAddress,
    const std::string& ClientDate)
{
    const Value reply = Call("RemoteLogin",
        {{"ServerAddr", ServerAddr}, {"UserName", UserName}, {"Password", Password}, {"ComputerName", ComputerName},
            {"MacAddress", MacAddress}, {"ClientDate", ClientDate}},
        Kind::Record);
    const Record& result = reply.asRecord();
    // The kind is checked before the value, so a field "1" that is no boolean counts as a refusal.
    const bool accepted = result["1"].kind() == Kind::Boolean && result["1"].asBoolean();
    if (!accepted) {
        ShowMessage(result["2"].kind() == Kind::Text ? result["2"].asText() : std::string());
        return false;
    }
    // Checked before a dataset is created: a login that fails here leaves the caller's null
    // pointer null.
    if (result["3"].kind() != Kind::DataSet)
        throw remote::RemoteError(std::string("RemoteLogin") + remote::kWrongKindText);
    // A dataset created here belongs to the caller; one passed in is refilled and keeps its owner.
    if (!DataSet)
        DataSet = new TClientDataSet;
    RtcDataSetToClientDataSet(result["3"].asDataSet(), *DataSet, true);
    return true;
}

bool TZelvoConnection::RemoteLogout()
{
    // The server ends the session; this end forgets it whatever the reply.
    struct Forget {
        tarvix::remote::RemoteClient& client;
        ~Forget() { client.setSession({}); }
    } forget {*FClient};
    // The session is still set while this call runs. It is cleared when forget leaves the scope,
    // after the reply or while an exception passes through.
    return CallBoolean("RemoteLogout", {{"UserName", global().UserName}});
}

std::unique_ptr<TClientDataSet> TZelvoConnection::OpenQuery(const std::string& SQL)
{
    // Held by a unique_ptr from the start, so a failing query frees it.
    auto data = std::make_unique<TClientDataSet>();
    RefreshQuery(data.get(), SQL);
    return data;
}

// Reuses the caller's dataset, or creates one that the caller then owns. If the query for a new
// one fails, the pointer stays null.
void TZelvoConnection::OpenQueryInto(TClientDataSet*& DataSet, const std::string& SQL)
{
    if (DataSet)
        RefreshQuery(DataSet, SQL);
    else
        DataSet = OpenQuery(SQL).release();
}

// Without an owner the caller must delete the dataset; with one the holder does, and the caller
// must not.
TClientDataSet* TZelvoConnection::NewClientDataSet(TComponent* AOwner)
{
    if (!AOwner)
        return new TClientDataSet;
    return (new DataSetHolder(AOwner))->dataSet();
}

bool TZelvoConnection::OpenPageQuery(TClientDataSet* DataSet, const std::string& Qry, const std::string& OrderField,
    const std::string& OrderType, std::int32_t StartID, std::int32_t RecordCount)
{
    ClientDataSetRows rows;
    Call("GetPageQuery",
        {{"Qry", Qry}, {"OrderField", OrderField}, {"OrderType", OrderType}, {"StartID", StartID},
            {"RecordCount", RecordCount}},
        Kind::DataSet, &rows);
    // Filled only after the call has succeeded, so a failed page leaves the dataset with the rows
    // it had.
    rows.fill(required(DataSet));
    return true;
}

// Total goes both ways: 0 asks for the count, another value is kept. Starting from 0, a reply
// whose "2" is 120 sets it to 120, and passing that 120 in with the next page leaves it unchanged.
bool TZelvoConnection::OpenPageQueryEx(TClientDataSet* DataSet, const std::string& FunctionName,
    const std::string& TableName, const std::string& OrderField, const std::string& OrderType,
    const std::string& Params, std::int32_t StartID, std::int32_t RecordCount, std::int32_t& Total)
{
    const TGlobal& user = global();
    ClientDataSetRows rows;
    const Value reply = Call("GetPageQueryEx",
        {{"FunctionName", FunctionName}, {"TableName", TableName}, {"UserName", user.UserName}, {"Group", user.Group},
            {"DepartCode", user.DepartCode}, {"ControlDepart", user.ControlDepart}, {"OrderField", OrderField},
            {"OrderType", OrderType}, {"Params", Params}, {"StartID", StartID}, {"RecordCount", RecordCount}},
        Kind::Record, &rows);
    const Record& result = reply.asRecord();
    // Later pages count nothing (0): the total of the first page stands.
    if (Total == 0 && result["2"].isInteger())
        Total = static_cast<std::int32_t>(result["2"].asInteger());
    // The rows come through the sink, so this value is asked for its kind alone; without a dataset
    // there is nothing to fill from.
    if (result["1"].kind() != Kind::DataSet)
        throw remote::RemoteError(std::string("GetPageQueryEx") + remote::kNullText);
    rows.fill(required(DataSet));
    return true;
}

// Runs the statement anew and puts its rows into an existing dataset. The other query methods that
// take plain SQL and a dataset lead here, and the old rows stay if the call throws.
void TZelvoConnection::RefreshQuery(TClientDataSet* DataSet, const std::string& SQL)
{
    ClientDataSetRows rows;
    Call("GetRemoteQuery", {{"Qry", SQL}}, Kind::DataSet, &rows);
    rows.fill(required(DataSet));
}

void TZelvoConnection::CopyClientData(TDataSet* Source, TDataSet* Dest)
{
    if (!Source || !Dest)
        throw std::invalid_argument("数据类型不正确");
    Dest->copyDataFrom(*Source);
}

bool TZelvoConnection::FileBaseExists(const std::string& FileName)
{
    // Compares the joined columns with the whole name, so the lookup need not know where the name
    // was split.
    return Query("Select vFileName from Sys_Filebase Where vFileName + vExt= " + quoted(FileName)).rowCount() > 0;
}

void TZelvoConnection::SaveToFileBase(const std::string& Owner, const std::string& FileName, TStream& Stream)
{
    const std::string where = "vFileName + vExt= " + quoted(FileName);
    // Splitting comes before the first query, so a name with too long an extension is refused
    // before anything is changed on the server.
    const auto [name, ext] = splitFileName(FileName);
    // The row is inserted only when missing. Saving over an existing file replaces its content and
    // leaves its owner as it was, whatever Owner says.
    if (Query("Select 1 as Count from Sys_Filebase Where " + where).rowCount() == 0) {
        ExecSQL("insert into Sys_FileBase(vFileName, vExt,vOwner) values (" + quoted(name) + "," + quoted(ext) + ","
            + quoted(Owner) + ")");
    }
    // The content is written by an update, which needs the row to exist; that is why the insert
    // above comes first.
    SaveStreamComm("Sys_Filebase", "imgFileData", where, Stream);
}

void TZelvoConnection::LoadFromFileBase(std::string& Owner, const std::string& FileName, TStream& Stream)
{
    const remote::DataSet rows
        = Query("Select vOwner,imgFileData from Sys_Filebase Where vFileName + vExt=" + quoted(FileName));
    // For an unknown file Owner and Stream keep what the caller had in them.
    if (rows.rowCount() == 0)
        return;
    const Value& owner = rows.cell(0, rows.fieldIndex("vOwner"));
    Owner = owner.kind() == Kind::Text ? owner.asText() : std::string();
    const Value& data = rows.cell(0, rows.fieldIndex("imgFileData"));
    // A row without content empties the stream, so data from an earlier load cannot be taken for
    // this file's.
    replaceContent(Stream, data.kind() == Kind::Bytes ? data.asBytes() : remote::Bytes());
}

bool TZelvoConnection::SetDataRight(const std::string& TableName, const std::string& KeyField,
    const std::string& KeyValue, bool Share, const std::string& AllowedUsers, std::string& Description)
{
    // Callers see their description as it went into the statement.
    Description = quotesDoubled(Description);
    // Description already has its quotes doubled and goes in as it is; doubling it again here
    // would store two quotes for each one typed.
    ExecSQL("Update " + TableName + " set bShare=" + (Share ? "1" : "0") + ",vAllowedUsers='"
        + quotesDoubled(AllowedUsers) + "',vDescription='" + Description + "' Where " + KeyField + " = '"
        + quotesDoubled(KeyValue) + "'");
    // Whatever happened: callers go by the exception alone.
    return false;
}

bool TZelvoConnection::GetDataRight(const std::string& TableName, const std::string& KeyField,
    const std::string& KeyValue, std::string& Owner, bool& Share, std::string& AllowedUsers, std::string& Description)
{
    const auto rows = OpenQuery("select vOwner,bShare,vAllowedUsers,vDescription from " + TableName + " where "
        + KeyField + " = '" + quotesDoubled(KeyValue) + "'");
    // False means that no record matched, and the four output parameters are then untouched.
    if (rows->isEmpty())
        return false;
    Owner = rows->fieldByName("vOwner").asString();
    Share = rows->fieldByName("bShare").asBoolean();
    AllowedUsers = rows->fieldByName("vAllowedUsers").asString();
    Description = rows->fieldByName("vDescription").asString();
    return true;
}

void TZelvoConnection::AssignString(const std::string& Source, std::string& Dest)
{
    Dest = Source;
}

bool TZelvoConnection::ExecSQL(const std::string& SQL)
{
    return CallBoolean("GetRemoteExec", {{"Qry", SQL}});
}

// This provider wraps no other connection, so there is nothing to hand out or forward to.
void* TZelvoConnection::GetInnerConnection()
{
    return nullptr;
}

void TZelvoConnection::DelegatedProc1() { }
void TZelvoConnection::DelegatedProc2() { }
void TZelvoConnection::DelegatedProc3() { }

bool TZelvoConnection::GetUserInfo(std::int32_t& UserNo, char*, std::int32_t& UserNameLen, char*, std::int32_t& NameLen)
{
    UserNo = 0;
    UserNameLen = static_cast<std::int32_t>(global().UserName.size());
    NameLen = static_cast<std::int32_t>(global().Name.size());
    return true;
}

// Gives the dialog's answer as 1 or 0. A null argument becomes empty text, and with empty key
// values the answer is 0 without a dialog.
std::int32_t TZelvoConnection::ShowAssignDataTo(const char* TableName, const char* KeyField, const char* KeyValues)
{
    return TCommUtils::AssignDataTo(this, orEmpty(TableName), orEmpty(KeyField), orEmpty(KeyValues)) ? 1 : 0;
}

// True does not mean that the owner changed: cancelling the dialog gives true as well.
bool TZelvoConnection::ShowTransDataTo(const char* TableName, const char* KeyField, const char* KeyValues)
{
    return TCommUtils::TransDataTo(this, orEmpty(TableName), orEmpty(KeyField), orEmpty(KeyValues));
}

std::int32_t TZelvoConnection::ShowChangeShareState(const char* TableName, const char* KeyField, const char* KeyValues)
{
    return TCommUtils::ChangeShareState(this, orEmpty(TableName), orEmpty(KeyField), orEmpty(KeyValues)) ? 1 : 0;
}

bool TZelvoConnection::GetDataRightFilter(char* Dest, std::int32_t& Len)
{
    // Kept so that GetLastGroup can return the group this filter was built with, even when TGlobal
    // has changed since.
    FLastUserName = global().UserName;
    FLastGroup = global().Group;
    CopyToTextBuffer(TCommUtils::GetDataRightSQL(FLastUserName, FLastGroup), Dest, Len);
    return true;
}

bool TZelvoConnection::GetLastGroup(char* Dest, std::int32_t& Len)
{
    CopyToTextBuffer(FLastGroup, Dest, Len);
    return true;
}

bool TZelvoConnection::DoPost(TDataSet* DataSet, const char* TableName, const char* KeyField, bool Multi)
{
    TDataSet& data = required(DataSet);
    // Multi decides how much is sent: the dataset as a whole, or just the record it stands on. The
    // server gets the same flag, so both sides read the data alike.
    return CallBoolean("DoPost",
        {{"Dataset", Multi ? ClientDataSetToRtcDataSet(data) : currentRecord(data)}, {"TableName", orEmpty(TableName)},
            {"KeyField", orEmpty(KeyField)}, {"Multi", Multi}, {"Editor", global().UserName}});
}

// Deletes on the server and logs what was there. The dataset is only read: its current record
// supplies the key and the values, and it still holds that record afterwards.
bool TZelvoConnection::DeleteWithLog(TDataSet* DataSet, const char* TableName, const char* KeyField)
{
    TDataSet& data = required(DataSet);
    const std::string table = orEmpty(TableName);
    const std::string keyField = orEmpty(KeyField);
    // Taken as an integer and turned back into digits, so it can stand unquoted in the statements
    // below.
    const std::string key = std::to_string(data.fieldByName(keyField).asInteger());
    std::string snapshot;
    // Writes each field as [name=value], so a record with iNo 7 and vName Li is logged as
    // "[iNo=7][vName=Li]".
    for (std::size_t i = 0; i < data.fieldCount(); ++i)
        snapshot += "[" + data.field(i).fieldName() + "=" + data.field(i).asString() + "]";
    std::string statement = " Insert into Sys_RecordDelete(vTableName, iKeyvalue, vValue, vUserName) Values ("
        + quoted(table) + "," + key + "," + quoted(snapshot) + "," + quoted(global().UserName) + ")";
    // A dataset with a bDeleted field has its record marked, not removed. The query that filled
    // the dataset must therefore include that field for a table that works this way; otherwise the
    // row is deleted.
    if (data.findField("bDeleted"))
        statement += " Update " + table + " Set bDeleted = 1 Where " + keyField + " = " + key;
    else
        statement += " Delete from " + table + " where " + keyField + " = " + key;
    // The log entry and the deletion travel as one text in one call, so a lost connection cannot
    // fall between two requests.
    return ExecSQL(statement);
}

std::int32_t TZelvoConnection::DoDeleteEx(const char* TableMaster, const char* TableDetail, const char* KeyField,
    const char* LinkField, std::int32_t KeyValue)
{
    return CallBoolean("DoDeleteEx",
               {{"UserName", global().UserName}, {"TableMaster", orEmpty(TableMaster)},
                   {"TableDetail", orEmpty(TableDetail)}, {"KeyField", orEmpty(KeyField)},
                   {"LinkField", orEmpty(LinkField)}, {"KeyValue", KeyValue}})
        ? 1
        : 0;
}

std::int32_t TZelvoConnection::DoPostMasterDetail(TDataSet* Master, TDataSet* Detail, const char* TableMaster,
    const char* TableDetail, const char* KeyFieldMaster, const char* KeyFieldDetail, const char* LinkField,
    std::int32_t& LocateNo)
{
    // Sends one master record, the current one, together with the detail dataset as a whole.
    const Value key = Call("DoPostMasterDetail",
        {{"DatasetMaster", currentRecord(required(Master))},
            {"DatasetDetail", ClientDataSetToRtcDataSet(required(Detail))}, {"TableMaster", orEmpty(TableMaster)},
            {"TableDetail", orEmpty(TableDetail)}, {"KeyFieldMaster", orEmpty(KeyFieldMaster)},
            {"KeyFieldDetail", orEmpty(KeyFieldDetail)}, {"LinkField", orEmpty(LinkField)}, {"LocateNo", LocateNo},
            {"Editor", global().UserName}},
        Kind::Integer);
    // LocateNo goes out with the call and comes back as the key from the reply. After an exception
    // it still has the caller's value.
    LocateNo = static_cast<std::int32_t>(key.asInteger());
    return 1;
}

bool TZelvoConnection::DoPostWithIdentity(
    TDataSet* DataSet, const char* TableName, const char* KeyField, std::int32_t& Identity)
{
    const Value key = Call("DoPostWithIdentity",
        {{"Dataset", currentRecord(required(DataSet))}, {"TableName", orEmpty(TableName)},
            {"KeyField", orEmpty(KeyField)}},
        Kind::Integer);
    Identity = static_cast<std::int32_t>(key.asInteger());
    return true;
}

std::int32_t TZelvoConnection::GetLastIdentity()
{
    // Holds the identity from ExecWithIdentity; DoPostWithIdentity hands its key to the caller
    // without storing it here.
    return FLastIdentity;
}

std::int32_t TZelvoConnection::ExecWithIdentity(const std::string& SQL, std::int32_t& Identity)
{
    // Cleared first, so after a failed statement the caller does not find an older number.
    Identity = 0;
    // SCOPE_IDENTITY() reports the last identity inserted in the same scope, so the select must be
    // part of the same text as the insert; in a call of its own it would return null.
    const auto rows = OpenQuery(SQL + " SELECT SCOPE_IDENTITY() AS 'IDENTITY' ");
    Identity = rows->fieldByName("IDENTITY").asInteger();
    FLastIdentity = Identity;
    return 1;
}

// The bytes do not go into the SQL text: ":x" marks their place and sImgField carries them. Where
// is given without the keyword, so a stored file gives "Update Sys_Filebase set imgFileData = :x
// where vFileName + vExt= 'a.rpt' ".
void TZelvoConnection::SaveStreamComm(
    const std::string& TableName, const std::string& FieldName, const std::string& Where, TStream& Stream)
{
    CallBoolean("SaveStreamComm",
        {{"Qry", "Update " + TableName + " set " + FieldName + " = :x where " + Where + " "},
            {"sImgField", bytesOf(Stream)}});
}

void TZelvoConnection::LoadStreamComm(
    const std::string& TableName, const std::string& FieldName, const std::string& Where, TStream& Stream)
{
    const Value blob = Call(
        "LoadStreamComm", {{"Qry", " Select " + FieldName + " from " + TableName + " Where " + Where}}, Kind::Bytes);
    // Reached only with a reply that holds bytes; a null or other reply throws in the call, and
    // the stream keeps its content.
    replaceContent(Stream, blob.asBytes());
}

void TZelvoConnection::GetIniText(const std::string& FileName, std::string& Text)
{
    // Assigned after the call has returned, so a timeout leaves the caller's text as it was.
    Text = CallText("GetIniText", {{"FileName", FileName}});
}

bool TZelvoConnection::GetUserMsg(TDataSet* DataSet, std::int32_t iNo)
{
    // Checked before the call, so without a dataset no messages are fetched that nobody would
    // receive.
    TDataSet& data = required(DataSet);
    const Value messages = Call("GetUserMsg", {{"UserName", global().UserName}, {"iNo", iNo}}, Kind::DataSet);
    // Rows already held stay; new ones are added after them.
    const bool rebuild = !data.active() || data.isEmpty();
    RtcDataSetToClientDataSet(messages.asDataSet(), data, rebuild);
    return true;
}

bool TZelvoConnection::DelUserMsg(std::int32_t iNo)
{
    return CallBoolean("DelUserMsg", {{"iNo", iNo}, {"UserName", global().UserName}});
}

void TZelvoConnection::SendSMS(const std::string& CustKind, const std::string& CustTable, const std::string& Custlist,
    const std::string& Params, const std::string& Mobiles, const std::string& Msg, const std::string& Operator,
    bool bCust, bool bContact, std::string& Reply)
{
    Reply = CallText("SendSMS",
        {{"CustKind", CustKind}, {"CustTable", CustTable}, {"Custlist", Custlist}, {"Params", Params},
            {"Mobiles", Mobiles}, {"bCust", bCust}, {"bContact", bContact}, {"Msg", Msg}, {"Operator", Operator}});
}

bool TZelvoConnection::ClearMem()
{
    return CallBoolean("ClearMem", {});
}

std::unique_ptr<TClientDataSet> TZelvoConnection::GetGlobalData(const QString& ID, const std::string& Filter)
{
    const Value data = Call("GetGlobalData", {{"ID", ID.toStdString()}, {"Filter", Filter}}, Kind::DataSet);
    auto result = std::make_unique<TClientDataSet>();
    // The dataset is new and has no fields yet, so it is built from the reply, unlike in
    // GetUserMsg, where rows may be added to existing ones.
    RtcDataSetToClientDataSet(data.asDataSet(), *result, true);
    return result;
}

TDateTime TZelvoConnection::GetServerDate()
{
    // The reply must be a date and time: a plain number is refused as the wrong kind, although the
    // result is itself a count of days.
    return Call("GetServerDate", {}, Kind::DateTime).asDateTime().toDays();
}

std::unique_ptr<TClientDataSet> TZelvoConnection::OpenReadOnlyQuery(const std::string& SQL)
{
    auto data = std::make_unique<TClientDataSet>();
    ClientDataSetRows rows;
    // Calls the same server function as RefreshQuery but adds the ReadOnly flag, which is why this
    // does not simply go through OpenQuery.
    Call("GetRemoteQuery", {{"Qry", SQL}, {"ReadOnly", true}}, Kind::DataSet, &rows);
    rows.fill(*data);
    return data;
}
