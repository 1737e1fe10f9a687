#pragma once

// The global recordsets: named datasets configured in REDav\GlobRS.ini that live for the whole
// run and that plug-ins reopen, locate and read through the host services. Each keeps the states
// it was reopened from, newest first, so a plug-in can list them and go back to one.

#include "zaru/core/interfaces/servicesinterface.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class IConnection;

namespace tarvix::dataset {
class DataSource;
}

// A state a recordset left: its command and the key that was current.
class TVisitedHistory final : public IVisitedHistory {
 public:
  TVisitedHistory(std::string CommandText, std::string KeyValue)
      : FCommandText(std::move(CommandText)), FKeyValue(std::move(KeyValue)) {}

  const std::string& CommandText() const { return FCommandText; }
  const std::string& KeyValue() const { return FKeyValue; }

  // IVisitedHistory; the recordset's history owns the entries.
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  void GetCommandText(std::string& Result) override { Result = FCommandText; }

 private:
  std::string FCommandText;
  std::string FKeyValue;
};

// One section of GlobRS.ini.
struct TGlobalRecordsetSettings {
  std::string Name;
  std::string DetailFunctionName;
  std::string Subject;
  std::string LinkField;
  std::string CommandText;
  std::string KeyField;
  std::string Action;
};

class TGlobalRecordset {
 public:
  // The dataset is made empty and closed; the first reopen fills it.
  TGlobalRecordset(TGlobalRecordsetSettings Settings, IConnection* Connection);
  ~TGlobalRecordset();
  TGlobalRecordset(const TGlobalRecordset&) = delete;
  TGlobalRecordset& operator=(const TGlobalRecordset&) = delete;

  const std::string& Name() const { return FSettings.Name; }
  const TGlobalRecordsetSettings& Settings() const { return FSettings; }
  TClientDataSet* DataSet() const { return FDataSet.get(); }
  tarvix::dataset::DataSource* DataSource() const { return FDataSource.get(); }

  struct THistoryEntry {
    std::string Caption;
    std::unique_ptr<TVisitedHistory> History;
  };
  const std::vector<THistoryEntry>& History() const { return FHistory; }
  const std::string& LastCommand() const { return FLastCommand; }
  const std::string& LastCaption() const { return FLastCaption; }

  // An open dataset's state goes to the top of the history first; the connection's errors reach
  // the caller.
  void Reopen(const std::string& Caption, const std::string& Command);
  // CommandText with every "[FILTER]" replaced by Filter, then every "[AUTHORSTRING]" by the
  // user's whole data-rights condition.
  void ReopenByFilter(const std::string& Caption, const std::string& Filter);
  // Back to history entry Index (from 0) without changing the history; beyond it nothing.
  void OpenHistory(int Index);
  // The first record whose key equals KeyValue exactly becomes current.
  void LocateKey(const std::string& KeyValue);

 private:
  TGlobalRecordsetSettings FSettings;
  IConnection* FConnection;
  std::unique_ptr<TClientDataSet> FDataSet;
  std::unique_ptr<tarvix::dataset::DataSource> FDataSource;
  std::vector<THistoryEntry> FHistory;
  std::string FLastCommand;
  std::string FLastCaption;
};

// The main window's recordsets, in GlobRS.ini section order.
class TGlobalRecordsets {
 public:
  // At most this many history entries are listed in a tree.
  static constexpr int MaxTreeNodes = 11;

  // Every section of the file (a missing file gives none), read with the defaults "".
  void Load(const std::filesystem::path& File, IConnection* Connection);
  void Add(TGlobalRecordsetSettings Settings, IConnection* Connection);

  int Count() const { return static_cast<int>(FList.size()); }
  // The whole name, any letter case; none when there is no such recordset.
  TGlobalRecordset* Find(const std::string& Name) const;
  // "客户编号" stands for "客户"; a name found nowhere falls to the first recordset whose
  // LinkField is the name's first character.
  TGlobalRecordset* Lookup(const std::string& Name) const;
  // Find, or an error naming the recordset.
  TGlobalRecordset& Required(const std::string& Name) const;

  // The texts of the tree nodes listing a recordset's history: the caption, or "客户集" and the
  // position from 1 when it has none; at most MaxTreeNodes.
  static std::vector<std::string> HistoryCaptions(const TGlobalRecordset& Recordset);

 private:
  std::vector<std::unique_ptr<TGlobalRecordset>> FList;
};
