#pragma once

// The record view's pages without a widget: caption/value items, the column captions that pick
// and name the fields, and the HTML made of them. Every caption, value and address is escaped
// on its way into the page, so a stored "<" or "&" shows as written and cannot add markup.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include "platform/text/stringlist.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvix::dataset {
class Field;
}

// Text content: "&", "<" and ">" as entities, then every line break (CR LF, LF or CR) as "<BR>".
ZARU_EXPORT std::string HtmlText(std::string_view Text);
// An attribute value between double quotes: "&", "<", ">", '"' and "'" as entities.
ZARU_EXPORT std::string HtmlAttr(std::string_view Text);

// The share of a row's width, in percent, of a caption cell (20 / ColumnCount) and of a value
// cell (80 / ColumnCount), rounded half to even. A count below 1 counts as 1.
ZARU_EXPORT int CaptionCellWidth(int ColumnCount);
ZARU_EXPORT int ValueCellWidth(int ColumnCount);

// The head of every page (its style sheet, the body without margins) and its end.
ZARU_EXPORT const std::string& RecordPageHead();
ZARU_EXPORT const std::string& RecordPageEnd();
// What a fresh or cleared view holds: an empty document at "about:blank".
ZARU_EXPORT const std::string& BlankPage();

// A field's text on the page: empty for null, "是" or "否" for a flag, else its display text.
ZARU_EXPORT std::string FieldValueText(const tarvix::dataset::Field& Field);

// Where pictures of "商品编码" values are looked for: keys PictureDir1 and PictureDir2 of
// section RecordView in the local REDav\Setting.ini. PictureDir1 defaults to the installation
// root's "Tarviximages"; an empty folder is not searched. Relative folders are below the root.
struct ZARU_EXPORT TPictureDirs {
  std::filesystem::path Dir1;
  std::filesystem::path Dir2;

  static TPictureDirs FromSettings(const std::filesystem::path& InstallRoot);
  // The folder's Value + ".jpg" (letter case ignored), first in Dir1, then in Dir2; empty when
  // neither has it or Value is no plain file name.
  std::filesystem::path Find(const std::string& Value) const;
};

// The link text of a value by its caption (exact case). Extra follows the value in the app
// links of mail and phone captions.
ZARU_EXPORT std::string GetHrefStr(const std::string& Value, const std::string& Caption, const std::string& Extra,
                                   const TPictureDirs& Pictures);

class ZARU_EXPORT TRecordPage {
 public:
  // The pictures of "商品编码" values; when unset, read from the settings below sParDir for
  // each page.
  std::optional<TPictureDirs> Pictures;

  int ColumnCount() const { return FColumnCount; }
  // A count below 1 is kept as 1: the cells are shares of the row.
  void SetColumnCount(int Value) { FColumnCount = Value < 1 ? 1 : Value; }

  // Items: caption and value lines in turn, in display order.
  const tarvix::text::StringList& Items() const { return FItems; }
  int ItemCount() const { return static_cast<int>(FItems.count() / 2); }
  std::string CaptionAt(int Index) const { return FItems[2 * static_cast<std::size_t>(Index)]; }
  std::string ValueAt(int Index) const { return FItems[2 * static_cast<std::size_t>(Index) + 1]; }
  // Added when the value is not blank and the caption is not "NOTVISIBLE" (any case); the sort
  // marks "↑" and "↓" leave the caption.
  void AddItem(const std::string& Caption, const std::string& Value);
  void ClearItems() { FItems.clear(); }

  // Field name = caption lines; when there are any they decide which fields show, under what.
  tarvix::text::StringList& FieldsCaption() { return FFieldsCaption; }
  const tarvix::text::StringList& FieldsCaption() const { return FFieldsCaption; }

  // The current record into the items: the listed fields under their captions, or every field
  // under its name (UseDictionary: its field-dictionary caption). A field named vPassword (any
  // case) never shows. False, with no items, when the dataset is closed or empty.
  bool FillFromDataset(const TDataSet& DataSet, bool UseDictionary);

  // The items as one table of ColumnCount pairs a row, head and end around it.
  std::string ItemsPage() const;
  // The items in the narrower property layout, then one table per vSubType of Properties (in
  // order of first appearance). Params: name=value pairs separated by ";", put into each
  // vAppLinkFormat for "[name]" after "[Value]".
  std::string PropertyPage(TDataSet& Properties, const std::string& Params) const;
  // One block per contact: its name linking to its card, then its fields and phone numbers.
  // Phones: every row, or only the contact's own when both sets carry iContactNo.
  std::string ContactPage(TDataSet& Contacts, TDataSet* Phones);

  // ColumnCount (32-bit little endian), the items, the column captions.
  void SaveToStream(TStream& Stream) const;
  // Nothing changes when the stream is damaged.
  void LoadFromStream(TStream& Stream);

 private:
  // The pairs as table rows of PerRow pairs; CaptionCell and ValueCell open the two cells.
  std::string PairRows(const std::string& CaptionCell, const std::string& ValueCell, int PerRow,
                       const std::string& Extra, const TPictureDirs& Dirs) const;
  TPictureDirs PictureDirs() const;

  int FColumnCount = 2;
  tarvix::text::StringList FItems;
  tarvix::text::StringList FFieldsCaption;
};
