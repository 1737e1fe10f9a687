/*
 * Keeps one record as a flat list of captions and values and renders it as HTML. Items enter
 * through AddItem, which drops blank values, and leave through PairRows, where GetHrefStr picks a
 * link, a picture or plain text by the caption. ItemsPage and PropertyPage only read the items, so
 * these must be filled beforehand; ContactPage refills them for each contact and leaves the last
 * one's behind. Values stay raw in the list and are escaped while the page is built, with HtmlText
 * for visible text and HtmlAttr for attributes.
 */
#include "zaru/controls/recordview/recordpage.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/htmlescape.h"
#include "platform/text/inifile.h"
#include "platform/text/pathresolver.h"
#include "platform/text/streamstrings.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "zaru/core/dataenvironment.h"
#include "zaru/core/global.h"

#include <algorithm>
#include <system_error>
#include <vector>

using tarvix::dataset::ClientDataSet;
using tarvix::dataset::Field;
using tarvix::text::sameText;
using tarvix::text::StringList;

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that itself contains the
  // searched text cannot loop forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool isBlank(std::string_view text) { return tarvix::text::trimmed(text).empty(); }

// q rounded half to even, for the quotient of two positive integers.
int roundedQuotient(int numerator, int denominator) {
  const int q = numerator / denominator;
  // Comparing twice the remainder with the divisor avoids fractions. 20 by 3 gives 6 with
  // remainder 2, and 4 > 3 rounds up to 7; 20 by 8 gives 2 with remainder 4, a tie on an even
  // quotient, so 2 stays.
  const int twice = 2 * (numerator % denominator);
  if (twice > denominator || (twice == denominator && q % 2 == 1)) return q + 1;
  return q;
}

std::string blueFont(const std::string& content) { return "<font color=\"blue\">" + content + "</font>"; }

// href is passed raw and escaped here; content is inserted as it is and must already be HTML.
std::string link(const std::string& href, const std::string& content, bool blankTarget = false) {
  return "<a href=\"" + HtmlAttr(href) + "\"" + (blankTarget ? " target=\"_blank\"" : "") + ">" + content + "</a>";
}

bool isPasswordField(std::string_view name) { return sameText(name, "vPassword"); }

// A field the dataset lacks reads as empty text, just like a null one, so callers need no check of
// their own.
std::string fieldText(const ClientDataSet& dataSet, std::string_view name) {
  const Field* field = dataSet.findField(name);
  return field ? FieldValueText(*field) : std::string();
}

}  // namespace

// Quotes pass through unchanged, so the result suits text between tags, not attribute values.
std::string HtmlText(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r':
        out += "<BR>";
        // Skips the line feed of a CR LF pair so that the pair gives one break, not two.
        if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        break;
      case '\n': out += "<BR>"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HtmlAttr(std::string_view Text) { return tarvix::text::htmlEscaped(Text); }

// A count below 1 is taken as 1, which keeps the divisor positive. Three columns give 7 here and
// 27 for the value cell.
int CaptionCellWidth(int ColumnCount) { return roundedQuotient(20, ColumnCount < 1 ? 1 : ColumnCount); }
int ValueCellWidth(int ColumnCount) { return roundedQuotient(80, ColumnCount < 1 ? 1 : ColumnCount); }

const std::string& RecordPageHead() {
  static const std::string head =
      "<html><head><style type=\"text/css\">\n"
      "body { scrollbar-base-color: #D8E6F5 }\n"
      "td { font-family: \"宋体\", \"serif\"; font-size: 9pt }\n"
      "a:link { color: #0000CC; font-size: 12px; text-decoration: underline; "
      "font-family: \"Arial\", \"Helvetica\", \"sans-serif\" }\n"
      "a:visited { color: blue; text-decoration: underline; font-size: 12px; "
      "font-family: \"Arial\", \"Helvetica\", \"sans-serif\" }\n"
      "a:active { text-decoration: none; color: #CC6600; font-size: 12px; letter-spacing: normal }\n"
      "a:hover { text-decoration: underline; font-size: 12px; color: #FF9900; "
      "font-family: \"Arial\", \"Helvetica\", \"sans-serif\" }\n"
      "</style></head>\n<body leftmargin=\"0\" topmargin=\"0\">";
  return head;
}

const std::string& RecordPageEnd() {
  static const std::string end = "</body></html>";
  return end;
}

const std::string& BlankPage() {
  static const std::string blank = "<html><head></head><body></body></html>";
  return blank;
}

// A null gives empty text, which AddItem then drops, so null fields take no place on the page; a
// false Boolean does appear.
std::string FieldValueText(const Field& Field) {
  if (Field.isNull()) return {};
  if (Field.dataType() == tarvix::FieldType::Boolean) return Field.asBoolean() ? "是" : "否";
  return Field.displayText();
}

TPictureDirs TPictureDirs::FromSettings(const std::filesystem::path& InstallRoot) {
  TPictureDirs dirs;
  // Stays in force when the settings cannot be read or have no PictureDir1. The second folder has
  // no default.
  std::string dir1 = "Tarviximages";
  std::string dir2;
  try {
    const tarvix::text::IniFile ini(tarvix::text::PathResolver(InstallRoot).resolve("REDav\\Setting.ini"));
    dir1 = ini.readString("RecordView", "PictureDir1", dir1);
    dir2 = ini.readString("RecordView", "PictureDir2", "");
  } catch (const std::exception&) {
    // No settings file that can be read: the default folder.
  }
  const auto place = [&](const std::string& dir) -> std::filesystem::path {
    // A blank setting becomes an empty path, which Find skips.
    if (isBlank(dir)) return {};
    return tarvix::text::PathResolver(InstallRoot, tarvix::text::PathResolver::Scope::Anywhere).resolve(dir);
  };
  dirs.Dir1 = place(dir1);
  dirs.Dir2 = place(dir2);
  return dirs;
}

// Dir1 is searched before Dir2, so a picture present in both comes from Dir1. An empty result
// means no picture.
std::filesystem::path TPictureDirs::Find(const std::string& Value) const {
  const std::string name = Value + ".jpg";
  if (!tarvix::text::isPlainFileName(name)) return {};
  for (const std::filesystem::path& dir : {Dir1, Dir2}) {
    if (dir.empty()) continue;
    std::error_code error;
    const std::filesystem::path file = tarvix::text::PathResolver(dir).resolve(name);
    // The error_code overload does not throw: a folder that cannot be examined counts as a miss
    // and the search goes on.
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return {};
}

// Returns finished HTML. The caption alone selects the kind of link, by exact comparison, so a
// column retitled in a format file can gain or lose its link. Extra is appended raw to the two app
// links, for mail and mobile numbers, and is escaped there with the rest of the address.
std::string GetHrefStr(const std::string& Value, const std::string& Caption, const std::string& Extra,
                       const TPictureDirs& Pictures) {
  const std::string text = HtmlText(Value);
  if (Caption == "网址") {
    const bool www = Value.starts_with("www.") || Value.starts_with("WWW.");
    const std::string address = www ? "http://" + Value : Value;
    return link(address, HtmlText(address), true);
  }
  if (Caption == "邮箱" || Caption == "EMAIL")
    return link("app://ShowMailManageDetail?Phone=" + Value + Extra, text) +
           link("mailto:" + Value, " >>直接发送", true);
  if (Caption == "QQ") return link("tencent://message/?uin=" + Value + "&Site=Tarvix&Menu=yes", text);
  if (Caption == "Skype") return link("callto://" + Value + "/", text);
  if (Caption == "MSN") return link("msnim:chat?contact=" + Value, text);
  if (Caption == "移动电话" || Caption == "手机")
    return link("app://ShowMessageManageDetail?Phone=" + Value + Extra, text);
  if (Caption == "商品编码" && !Value.empty()) {
    const std::filesystem::path picture = Pictures.Find(Value);
    // When no picture is found, control falls through to the plain text below.
    if (!picture.empty())
      return "<a><img src=\"" + HtmlAttr(picture.string()) + "\" border=\"0\"><br>" + text + "</a>";
  }
  return text;
}

// Caption and value are stored as neighbours in FItems, so each call adds both or neither. A
// caption of "NOTVISIBLE" keeps a column off the page.
void TRecordPage::AddItem(const std::string& Caption, const std::string& Value) {
  if (isBlank(Value) || sameText(Caption, "NOTVISIBLE")) return;
  std::string caption = Caption;
  // Sort arrows belong to a grid's title and would also defeat the exact caption comparison in
  // GetHrefStr.
  replaceAll(caption, "↑", "");
  replaceAll(caption, "↓", "");
  FItems.add(std::move(caption));
  FItems.add(Value);
}

// The old items go even when the result is false. True only says that there was a record; all its
// values may have been blank. UseDictionary matters only while the caption list is empty.
bool TRecordPage::FillFromDataset(const TDataSet& DataSet, bool UseDictionary) {
  FItems.clear();
  if (!DataSet.active() || DataSet.isEmpty()) return false;
  if (!FFieldsCaption.empty()) {
    // The caption list sets both the choice and the order of the items. Names without a field in
    // this dataset are passed over, so one list can serve datasets with different fields.
    for (std::size_t i = 0; i < FFieldsCaption.count(); ++i) {
      const std::string name = FFieldsCaption.nameAt(i);
      const Field* field = DataSet.findField(name);
      if (field && !isPasswordField(name)) AddItem(FFieldsCaption.valueFromIndex(i), FieldValueText(*field));
    }
    return true;
  }
  for (std::size_t i = 0; i < DataSet.fieldCount(); ++i) {
    const Field& field = DataSet.field(i);
    if (isPasswordField(field.fieldName())) continue;
    const std::string caption =
        UseDictionary ? TDataEnvironment::GetInstance()->GetTitleCaption(field.fieldName()) : field.fieldName();
    AddItem(caption, FieldValueText(field));
  }
  return true;
}

// Unless Pictures is set, the settings file is read anew on each call, so a changed folder counts
// from the next page on. An empty sParDir means the working directory.
TPictureDirs TRecordPage::PictureDirs() const {
  return Pictures ? *Pictures : TPictureDirs::FromSettings(sParDir.empty() ? std::string(".") : sParDir);
}

// CaptionCell and ValueCell are opening tags that get closed here. PerRow is a divisor and must be
// at least 1.
std::string TRecordPage::PairRows(const std::string& CaptionCell, const std::string& ValueCell, int PerRow,
                                  const std::string& Extra, const TPictureDirs& Dirs) const {
  std::string rows;
  const int count = ItemCount();
  for (int i = 0; i < count; ++i) {
    if (i % PerRow == 0) rows += "<tr>";
    rows += CaptionCell + HtmlText(CaptionAt(i)) + ":</td>" + ValueCell +
            blueFont(GetHrefStr(ValueAt(i), CaptionAt(i), Extra, Dirs)) + "</td>";
    // The last item closes its row even when the row is not full. Five items at two per row open
    // rows at 0, 2 and 4 and close them at 1, 3 and 4.
    if (i % PerRow == PerRow - 1 || i == count - 1) rows += "</tr>";
  }
  return rows;
}

std::string TRecordPage::ItemsPage() const {
  const std::string captionCell = "<td align=\"right\" width=\"" + std::to_string(CaptionCellWidth(FColumnCount)) + "%\">";
  const std::string valueCell = "<td width=\"" + std::to_string(ValueCellWidth(FColumnCount)) + "%\">";
  return RecordPageHead() + "<table width=\"100%\">" +
         PairRows(captionCell, valueCell, FColumnCount, {}, PictureDirs()) + "</table>" + RecordPageEnd();
}

std::string TRecordPage::PropertyPage(TDataSet& Properties, const std::string& Params) const {
  const std::string captionCell = "<td align=\"right\" width=\"55\">";
  std::string page = RecordPageHead() + "<table width=\"100%\">" +
                     PairRows(captionCell, "<td>", FColumnCount, {}, PictureDirs()) + "</table>";
  // A closed property set still yields the page with the record's own items.
  if (!Properties.active()) return page + RecordPageEnd();

  // Params holds pairs such as "Id=7;Kind=2"; further down, each "[Id]" in a link format becomes
  // 7, and "[Value]" becomes the property's value.
  StringList params;
  params.setDelimiter(';');
  params.setStrictDelimiter(true);
  params.setDelimitedText(Params);

  // The passes below move the dataset's current row, which other users of it would notice, so it
  // is put back at the end.
  const auto keep = Properties.bookmark();
  // Groups appear in the order in which their subtype is first met, so the rows need not be
  // sorted. The dataset is then run through once per group.
  std::vector<std::string> subtypes;
  for (Properties.first(); !Properties.eof(); Properties.next()) {
    const std::string subtype = fieldText(Properties, "vSubType");
    if (std::find(subtypes.begin(), subtypes.end(), subtype) == subtypes.end()) subtypes.push_back(subtype);
  }
  for (const std::string& subtype : subtypes) {
    page += "<br><b>" + HtmlText(subtype) + "</b><table width=\"100%\"><tr></tr>";
    for (Properties.first(); !Properties.eof(); Properties.next()) {
      if (fieldText(Properties, "vSubType") != subtype) continue;
      const std::string value = fieldText(Properties, "vPropertyValue");
      std::string href = fieldText(Properties, "vAppLinkFormat");
      std::string content = HtmlText(value);
      // A property without a link format keeps its escaped value as plain text.
      if (!href.empty()) {
        replaceAll(href, "[Value]", value);
        for (std::size_t i = 0; i < params.count(); ++i) {
          std::string key = params.nameAt(i);
          key.insert(key.begin(), '[');
          key.push_back(']');
          replaceAll(href, key, params.valueFromIndex(i));
        }
        content = link(href, content);
      }
      page += "<tr>" + captionCell + HtmlText(fieldText(Properties, "vPropertyName")) + ":</td><td>" +
              blueFont(content) + "</td></tr>";
    }
    page += "</table>";
  }
  if (Properties.bookmarkValid(keep)) Properties.gotoBookmark(keep);
  return page + RecordPageEnd();
}

std::string TRecordPage::ContactPage(TDataSet& Contacts, TDataSet* Phones) {
  std::string page = RecordPageHead();
  if (Contacts.active() && !Contacts.isEmpty()) {
    // Fetched once before the loop, so the settings file is not read again for each contact.
    const TPictureDirs dirs = PictureDirs();
    const auto keep = Contacts.bookmark();
    for (Contacts.first(); !Contacts.eof(); Contacts.next()) {
      // This empties the items of the previous contact, so it has to come before the phones are
      // added.
      FillFromDataset(Contacts, true);
      const std::string name = fieldText(Contacts, "vContact");
      const std::string customerNo = fieldText(Contacts, "iCustomerNo");
      const std::string contactNo = fieldText(Contacts, "iContactNo");
      if (Phones && Phones->active()) {
        // Phones are matched to the contact only if both datasets have iContactNo; otherwise every
        // phone is listed under each contact.
        const bool ownOnly = Phones->findField("iContactNo") && Contacts.findField("iContactNo");
        for (Phones->first(); !Phones->eof(); Phones->next()) {
          if (ownOnly && fieldText(*Phones, "iContactNo") != contactNo) continue;
          const std::string zone = fieldText(*Phones, "vPhoneZone");
          const std::string number = fieldText(*Phones, "vPhoneNumber");
          // Zone "010" and number "555" give "010 - 555". With a blank zone the number stands
          // alone, and if that is blank too, AddItem drops the item.
          AddItem(fieldText(*Phones, "vPhoneKind"), isBlank(zone) ? number : zone + " - " + number);
        }
      }
      page += "<font size=\"3\"><b>" +
              link("app://ContactEdit?iCustomerNo=" + customerNo + "&iContactNo=" + contactNo, HtmlText(name)) +
              "</b></font><br><table width=\"100%\">" +
              PairRows("<td width=\"70\" align=\"right\">", "<td>", 1, "&Name=" + name, dirs) + "</table>";
    }
    if (Contacts.bookmarkValid(keep)) Contacts.gotoBookmark(keep);
  }
  return page + RecordPageEnd();
}

// The order of column count, items, captions is the stored format; LoadFromStream has to read it
// in the same order.
void TRecordPage::SaveToStream(TStream& Stream) const {
  Stream.writeInt32(FColumnCount);
  tarvix::text::saveStringsToStream(Stream, FItems);
  tarvix::text::saveStringsToStream(Stream, FFieldsCaption);
}

void TRecordPage::LoadFromStream(TStream& Stream) {
  const std::size_t start = Stream.position();
  try {
    const std::int32_t columns = Stream.readInt32();
    // Reading goes into locals, so a stream that breaks off midway leaves the page unchanged. The
    // handler then returns the stream to where it started and passes the exception on.
    StringList items, captions;
    tarvix::text::loadStringsFromStream(Stream, items);
    tarvix::text::loadStringsFromStream(Stream, captions);
    SetColumnCount(columns);
    FItems = std::move(items);
    FFieldsCaption = std::move(captions);
  } catch (...) {
    Stream.seek(start);
    throw;
  }
}
