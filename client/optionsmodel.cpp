/*
 * Moves the general options between Sys_Options rows and a map of names to text. ReadOptionValues
 * and MissingOptionNames look at the rows when the values are to be shown, OptionValuesToSave
 * compares the shown values with the edited ones, and SaveOptionValues writes what is left. The
 * field table decides what is read, the separate save order what can be written.
 */
#include "client/optionsmodel.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/inifile.h"
#include "platform/text/sqlquote.h"
#include "platform/text/textcompare.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <memory>

using tarvix::text::quoted;

namespace {

// Scans from the first row and moves the dataset's cursor, so callers cannot rely on their
// position afterwards. Among duplicate names the first row wins, and Value stays untouched when
// none matches.
bool HasRow(tarvix::dataset::ClientDataSet& Rows, const std::string& Name, std::string* Value = nullptr) {
  for (Rows.first(); !Rows.eof(); Rows.next())
    if (tarvix::text::sameText(Rows.fieldByName("vKeyName").asString(), Name)) {
      if (Value) *Value = Rows.fieldByName("vKeyValue").asString();
      return true;
    }
  return false;
}

}  // namespace

const std::vector<TOptionField>& OptionFields() {
  using K = TOptionField::TKind;
  // The "500" here must agree with DefaultSMSCharControl, which NumberOptionValue uses for text
  // that is no integer.
  static const std::vector<TOptionField> fields = {
      {"CompanyName", "单位名称", K::Text, "", ""},
      {"City", "所在城市", K::Text, "", "City"},
      {"PageSizeItems", "分页选项", K::Text, "", "PageSize"},
      {"SMSOrgAddr", "短信源地址", K::Text, "", ""},
      {"SMSCharControl", "短信字数上限", K::Number, "500", ""},
      {"SMSControl", "短信群发控制", K::YesNo, "否", ""},
      {"ShowAlartMsg", "弹出消息", K::YesNo, "是", ""},
      {"TransRecord", "客户转移记录", K::YesNo, "否", ""},
      {"TransDate", "客户转移时间", K::YesNo, "否", ""},
  };
  return fields;
}

const std::vector<std::string>& OptionSaveOrder() {
  // Each name in OptionFields must also stand here, since SaveOptionValues walks this list and
  // would silently pass over a value it does not name.
  static const std::vector<std::string> order = {"ShowAlartMsg", "TransRecord", "TransDate",
                                                 "CompanyName",  "City",        "PageSizeItems",
                                                 "SMSOrgAddr",   "SMSCharControl", "SMSControl"};
  return order;
}

TOptionValues ReadOptionValues(tarvix::dataset::ClientDataSet& Rows) {
  TOptionValues values;
  for (const TOptionField& field : OptionFields()) {
    std::string value;
    // An existing row with an empty value stays empty; the default is only for a missing row.
    values[field.Name] = HasRow(Rows, field.Name, &value) ? value : field.Missing;
  }
  return values;
}

int NumberOptionValue(const std::string& Text) {
  // A value that is no integer keeps the box's own value instead of failing the window.
  return tarvix::text::parseInteger(Text).value_or(DefaultSMSCharControl);
}

std::set<std::string> MissingOptionNames(tarvix::dataset::ClientDataSet& Rows) {
  std::set<std::string> missing;
  for (const TOptionField& field : OptionFields())
    if (!HasRow(Rows, field.Name)) missing.insert(field.Name);
  return missing;
}

TOptionValues OptionValuesToSave(const TOptionValues& Shown, const TOptionValues& Edited,
                                 const std::set<std::string>& Missing) {
  TOptionValues save;
  for (const auto& [name, value] : Edited) {
    const auto shown = Shown.find(name);
    // An option shown as "500" and left at "500" is skipped if its row exists but saved if the row
    // was missing. A name absent from Shown counts as changed.
    if (Missing.count(name) || shown == Shown.end() || shown->second != value) save[name] = value;
  }
  return save;
}

std::string OptionSaveStatement(const std::string& Name, const std::string& Value, bool RowExists) {
  if (RowExists) return " Update Sys_Options set vKeyValue=" + quoted(Value) + " where vKeyName=" + quoted(Name) + " ";
  return " insert into Sys_Options (vKeyName,vKeyValue) values (" + quoted(Name) + "," + quoted(Value) + ") ";
}

void SaveOptionValues(IConnection* Connection, const TOptionValues& Values) {
  for (const std::string& name : OptionSaveOrder()) {
    const auto value = Values.find(name);
    if (value == Values.end()) continue;
    std::unique_ptr<tarvix::dataset::ClientDataSet> rows(Connection->NewClientDataSet(nullptr));
    Connection->RefreshQuery(rows.get(), "SELECT * FROM Sys_Options");
    Connection->ExecSQL(OptionSaveStatement(name, value->second, HasRow(*rows, name)));
  }
}
