/*
 * Keeps named datasets that are filled by command, and lets callers go back to earlier commands.
 * Load makes one TGlobalRecordset for each ini section, and Find, Lookup or Required gives it out.
 * Reopen files the state being left at the front of the history before running the new command;
 * ReopenByFilter builds its command from the template and ends in Reopen, while OpenHistory runs
 * an old command and looks for its key. Scrolling a dataset that has a Subject notifies that
 * subject. The IConnection is kept as a plain pointer, so it must outlive the recordsets.
 */
#include "client/globalrecordset.h"

#include "client/subjects.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datalink.h"
#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "platform/text/textcompare.h"
#include "zaru/core/clientutils.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <stdexcept>

namespace {

// The search goes on behind the inserted text, so an occurrence of From inside To is not replaced
// again and the loop ends. From must not be empty.
void ReplaceAll(std::string& Text, const std::string& From, const std::string& To) {
  for (std::size_t at = Text.find(From); at != std::string::npos; at = Text.find(From, at + To.size()))
    Text.replace(at, From.size(), To);
}

// Returns a whole UTF-8 character, not a byte: "客户" gives the three bytes of "客". The minimum of 1
// yields at least one byte whatever length is reported.
std::string FirstCharacter(const std::string& Text) {
  if (Text.empty()) return {};
  return Text.substr(0, std::max<std::size_t>(1, tarvix::text::utf8SequenceLength(Text, 0)));
}

}  // namespace

HRESULT TVisitedHistory::QueryInterface(const TGUID& iid, void** obj) noexcept {
  return QueryInterfaceOf<IVisitedHistory>(this, iid, obj);
}

// ---- TGlobalRecordset

TGlobalRecordset::TGlobalRecordset(TGlobalRecordsetSettings Settings, IConnection* Connection)
    : FSettings(std::move(Settings)),
      FConnection(Connection),
      FDataSet(Connection->NewClientDataSet(nullptr)),
      FDataSource(std::make_unique<tarvix::dataset::DataSource>(FDataSet.get())) {
  // The handler holds its own copy of the subject and does not refer back to this object. Without
  // a Subject no handler is set.
  if (!FSettings.Subject.empty())
    FDataSet->afterScroll = [subject = FSettings.Subject](TClientDataSet&) {
      TSubjects::GetInstance()->NotifySubject(subject);
    };
}

TGlobalRecordset::~TGlobalRecordset() {
  // The handler goes first so that closing the dataset sends no notice; then the data source goes,
  // because it points at the dataset.
  FDataSet->afterScroll = nullptr;
  FDataSource.reset();
}

void TGlobalRecordset::Reopen(const std::string& Caption, const std::string& Command) {
  FDataSet->setFiltered(false);
  // The first reopen finds the dataset closed and records nothing. After reopening with A, B and C
  // the history holds B, then A; C is still only in FLastCommand.
  if (FDataSet->active()) {
    std::string key;
    // The key stays empty when the key field is missing or there is no current record.
    if (const auto* field = FDataSet->findField(FSettings.KeyField); field && !FDataSet->isEmpty())
      key = field->asString();
    FHistory.insert(FHistory.begin(), {FLastCaption, std::make_unique<TVisitedHistory>(FLastCommand, key)});
  }
  FConnection->RefreshQuery(FDataSet.get(), Command);
  // Set only after the query has returned, so an error leaves the last successful command and
  // caption here.
  FLastCommand = Command;
  FLastCaption = Caption;
}

void TGlobalRecordset::ReopenByFilter(const std::string& Caption, const std::string& Filter) {
  std::string command = FSettings.CommandText;
  // The filter goes in first, so an "[AUTHORSTRING]" inside Filter is also replaced by the next
  // line.
  ReplaceAll(command, "[FILTER]", Filter);
  ReplaceAll(command, "[AUTHORSTRING]", TClientUtils::GetAuthorityString(FConnection));
  Reopen(Caption, command);
}

void TGlobalRecordset::OpenHistory(int Index) {
  if (Index < 0 || Index >= static_cast<int>(FHistory.size())) return;
  const TVisitedHistory& entry = *FHistory[static_cast<std::size_t>(Index)].History;
  FDataSet->setFiltered(false);
  FConnection->RefreshQuery(FDataSet.get(), entry.CommandText());
  if (!FSettings.KeyField.empty()) LocateKey(entry.KeyValue());
}

void TGlobalRecordset::LocateKey(const std::string& KeyValue) {
  if (FSettings.KeyField.empty() || !FDataSet->active() || !FDataSet->findField(FSettings.KeyField)) return;
  try {
    FDataSet->locate(FSettings.KeyField, tarvix::dataset::Variant(KeyValue));
  } catch (const std::exception&) {
    // A key that is no value of the field's type matches no record.
  }
}

// ---- TGlobalRecordsets

void TGlobalRecordsets::Load(const std::filesystem::path& File, IConnection* Connection) {
  const tarvix::text::IniFile ini(File);
  for (const std::string& section : ini.readSections()) {
    // The braces below fill TGlobalRecordsetSettings by position, so their order must match its
    // fields. Load appends to the list and does not clear it.
    const auto read = [&](const char* key) { return ini.readString(section, key, ""); };
    // Dataset and DataSource are read by older files' habit and not used.
    Add({section, read("DetailFunctionName"), read("Subject"), read("LinkField"), read("CommandText"),
         read("KeyField"), read("Action")},
        Connection);
  }
}

void TGlobalRecordsets::Add(TGlobalRecordsetSettings Settings, IConnection* Connection) {
  FList.push_back(std::make_unique<TGlobalRecordset>(std::move(Settings), Connection));
}

TGlobalRecordset* TGlobalRecordsets::Find(const std::string& Name) const {
  // With duplicate names the one added first wins.
  for (const auto& recordset : FList)
    if (tarvix::text::sameText(recordset->Name(), Name)) return recordset.get();
  return nullptr;
}

TGlobalRecordset* TGlobalRecordsets::Lookup(const std::string& Name) const {
  if (TGlobalRecordset* found = Find(Name == "客户编号" ? std::string("客户") : Name)) return found;
  const std::string first = FirstCharacter(Name);
  // An empty name would otherwise match the first recordset that has no LinkField.
  if (first.empty()) return nullptr;
  for (const auto& recordset : FList)
    if (recordset->Settings().LinkField == first) return recordset.get();
  return nullptr;
}

TGlobalRecordset& TGlobalRecordsets::Required(const std::string& Name) const {
  if (TGlobalRecordset* found = Find(Name)) return *found;
  throw std::invalid_argument("没有名为“" + Name + "”的全局数据集");
}

std::vector<std::string> TGlobalRecordsets::HistoryCaptions(const TGlobalRecordset& Recordset) {
  std::vector<std::string> captions;
  const auto& history = Recordset.History();
  // The number is the position among all entries: captions "", "A", "" give "客户集1", "A", "客户集3".
  for (std::size_t i = 0; i < history.size() && i < static_cast<std::size_t>(MaxTreeNodes); ++i)
    captions.push_back(history[i].Caption.empty() ? "客户集" + std::to_string(i + 1) : history[i].Caption);
  return captions;
}
