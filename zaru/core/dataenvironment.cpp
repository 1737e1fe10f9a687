/*
 * Answers caption and existence questions about fields from one dataset held by a singleton that
 * is created on demand. The first GetInstance call reads the local file, fetching it through the
 * connection when needed, and BuildIndex then turns the rows into two hash maps. GetTitleCaption
 * works from the caption map alone, while FieldExists looks up a record number and moves the
 * dataset's cursor there. That cursor is shared, so FieldByName reads whichever row the last move
 * left it on.
 */
#include "zaru/core/dataenvironment.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"
#include "platform/text/pathresolver.h"
#include "platform/text/textcompare.h"
#include "zaru/core/global.h"

namespace {

TDataEnvironment*& environmentInstance() {
  static TDataEnvironment* environment = nullptr;
  return environment;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Writes the dictionary table to the local file, replacing whatever is there.
void Download(const std::filesystem::path& file) {
  std::unique_ptr<TClientDataSet> rows = TGlobal::GetInstance()->GetConnection()->OpenQuery(
      "select * from Sys_TableDictionary");
  std::filesystem::create_directories(file.parent_path());
  rows->saveToFile(file);
}

}  // namespace

std::size_t TDataEnvironment::FoldedHash::operator()(std::string_view text) const noexcept {
  // Letters are folded before they are mixed in, because the map needs keys that FoldedEqual
  // treats as equal to hash alike, such as "Name" and "NAME".
  std::size_t h = 14695981039346656037ull;
  for (char c : text) h = (h ^ static_cast<unsigned char>(upper(c))) * 1099511628211ull;
  return h;
}

bool TDataEnvironment::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return tarvix::text::sameText(a, b);
}

TDataEnvironment::TDataEnvironment() : dataset_(std::make_unique<TClientDataSet>()) {}

TDataEnvironment::~TDataEnvironment() = default;

std::filesystem::path TDataEnvironment::LocalFileName() {
  return tarvix::text::PathResolver(sParDir.empty() ? std::string(".") : sParDir).resolve("REDav\\FldAttr.xml");
}

TDataEnvironment* TDataEnvironment::GetInstance(IConnection*) {
  if (!environmentInstance()) {
    // The pointer is published only after Load succeeds. If loading throws, the unique_ptr frees
    // the object and the next call starts over.
    std::unique_ptr<TDataEnvironment> environment(new TDataEnvironment);
    environment->Load(LocalFileName());
    environmentInstance() = environment.release();
  }
  return environmentInstance();
}

void TDataEnvironment::ReleaseInstance() {
  delete environmentInstance();
  environmentInstance() = nullptr;
}

void TDataEnvironment::Load(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) Download(file);
  try {
    dataset_->loadFromFile(file);
  } catch (const tarvix::dataset::DataSetError&) {
    // A damaged file (a write cut short, a disk error) is fetched again once.
    Download(file);
    // A second failure is not caught here and reaches the caller of GetInstance.
    dataset_->loadFromFile(file);
  }
  BuildIndex();
}

void TDataEnvironment::BuildIndex() {
  TClientDataSet& data = *dataset_;
  // These references are bound once and give the values of the current row as the loop advances.
  const tarvix::dataset::Field& table = data.fieldByName("vTableName");
  const tarvix::dataset::Field& field = data.fieldByName("vFieldName");
  const tarvix::dataset::Field& describe = data.fieldByName("vFieldDescribe");
  const tarvix::dataset::Field& display = data.fieldByName("bDisplay");
  captions_.clear();
  rows_.clear();
  captions_.reserve(static_cast<std::size_t>(data.recordCount()));
  rows_.reserve(static_cast<std::size_t>(data.recordCount()));
  for (data.first(); !data.eof(); data.next()) {
    // A null bDisplay counts as hidden, and a null description becomes an empty text, which
    // GetTitleCaption answers with the field name.
    const std::string name = field.asString();
    // The first row in file order wins.
    captions_.try_emplace(name, Caption{describe.isNull() ? std::string() : describe.asString(),
                                        !display.isNull() && display.asBoolean()});
    // The tab keeps the two parts apart, so "AB" with "C" and "A" with "BC" stay different keys.
    // The stored record numbers hold only while the rows keep their order.
    rows_.try_emplace(table.asString() + '\t' + name, data.recNo());
  }
  data.first();
}

std::string TDataEnvironment::GetTitleCaption(std::string_view FieldName) const {
  const auto it = captions_.find(FieldName);
  if (it == captions_.end()) return std::string(FieldName);
  if (!it->second.Visible) return "NotVisible";
  return it->second.Text.empty() ? std::string(FieldName) : it->second.Text;
}

bool TDataEnvironment::FieldExists(const std::string& TableName, const std::string& FieldName) {
  TDataEnvironment* self = GetInstance();
  const auto it = self->rows_.find(TableName + '\t' + FieldName);
  if (it == self->rows_.end()) return false;
  self->dataset_->setRecNo(it->second);
  return true;
}

tarvix::dataset::Field& TDataEnvironment::FieldByName(const std::string& FieldName) {
  return GetInstance()->dataset_->fieldByName(FieldName);
}

void TDataEnvironment::KeepFieldValues(const std::string& TableName, const std::string& FieldName,
                                       const std::vector<std::pair<std::string, std::int32_t>>& Values) {
  // Besides testing, this call puts the cursor on the row that is edited below.
  if (!FieldExists(TableName, FieldName)) return;
  TClientDataSet& data = *GetInstance()->dataset_;
  data.edit();
  try {
    for (const auto& [name, value] : Values)
      if (tarvix::dataset::Field* field = data.findField(name)) field->setAsInteger(value);
    data.post();
  } catch (...) {
    // Drops the half-made edit, so the row is not left with only some of the values.
    data.cancel();
    throw;
  }
  data.saveToFile(LocalFileName());
}
