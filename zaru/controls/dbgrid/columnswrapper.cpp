/*
 * Saves a grid's column settings to a byte stream and rebuilds them from it. The stream holds a
 * signature, a version and a column count, then the fields of each column in a fixed order without
 * names or tags. WriteTo and ReadFrom must therefore list the same fields in the same order.
 * Reading goes through TColumnReader, which checks counts, enumerations and fonts and turns stream
 * errors into EColumnsStreamError. A failed read leaves no columns behind.
 */
#include "zaru/controls/dbgrid/columnswrapper.h"

#include "platform/text/streamstrings.h"

#include <cstdint>
#include <string>

using tarvix::text::ByteStream;
using tarvix::text::StreamError;

namespace {

constexpr const char* kSignature = "TarvixColumns";
// ReadFrom accepts only this number, so changing it makes streams saved earlier unreadable unless
// ReadFrom learns to handle them.
constexpr std::int32_t kVersion = 1;

// These bit positions are part of the stored format; moving one changes the meaning of saved
// streams.
enum TColumnFlag : std::int32_t {
  cfAlignmentAssigned = 1 << 0,
  cfCaptionAssigned = 1 << 1,
  cfReadOnly = 1 << 2,
  cfLoadButton = 1 << 3,
  cfSortable = 1 << 4,
  cfShowZero = 1 << 5,
  cfCalendarShowCheckBox = 1 << 6,
  cfCheckBox = 1 << 7,
  cfPopDateAllowed = 1 << 8,
  cfPopComboBoxAllowed = 1 << 9,
  // The mask of the ten flags above, 1023. It has to grow with a new flag, or ReadFrom refuses the
  // streams that set it.
  cfAllFlags = (1 << 10) - 1,
};

// How a column came by its width: the grid's default, set as its own, or applied by the grid.
enum class TWidthKind : std::int32_t { wkDefault, wkAssigned, wkApplied };

void WriteText(ByteStream& Stream, const QString& Text) { tarvix::text::saveStringToStream(Stream, Text.toStdString()); }

// The count goes first, as TColumnReader::Texts expects it.
void WriteTexts(ByteStream& Stream, const QStringList& Texts) {
  Stream.writeInt32(std::int32_t(Texts.size()));
  for (const QString& text : Texts) WriteText(Stream, text);
}

void WriteInt(ByteStream& Stream, int Value) { Stream.writeInt32(std::int32_t(Value)); }

template <typename E>
void WriteEnum(ByteStream& Stream, E Value) {
  Stream.writeInt32(std::int32_t(Value));
}

// Every read raises EColumnsStreamError on damage; nothing is taken for a count or a length
// before the bytes left are known to hold it.
class TColumnReader {
 public:
  explicit TColumnReader(ByteStream& Stream) : FStream(Stream) {}

  std::int32_t Int() {
    try {
      return FStream.readInt32();
    } catch (const StreamError& e) {
      // Callers of the reader see one error type, with the stream's own reason kept in the
      // message.
      throw Damaged(e.what());
    }
  }
  QString Text() {
    try {
      return QString::fromStdString(tarvix::text::loadStringFromStream(FStream));
    } catch (const StreamError& e) {
      throw Damaged(e.what());
    }
  }
  QStringList Texts() {
    const std::int32_t count = Int();
    // Every text needs at least its length.
    if (count < 0 || std::size_t(count) > FStream.remaining() / 4)
      throw Damaged("列表长度 " + std::to_string(count) + " 不对");
    QStringList texts;
    for (std::int32_t i = 0; i < count; ++i) texts << Text();
    return texts;
  }
  // A value of an enumeration whose values run from 0 to Last.
  template <typename E>
  E Enum(E Last) {
    const std::int32_t value = Int();
    // Checked before the cast, so a damaged number never becomes an enumeration value. The check
    // relies on the values having no gaps up to Last.
    if (value < 0 || value > std::int32_t(Last)) throw Damaged("取值 " + std::to_string(value) + " 超出范围");
    return E(value);
  }
  QFont Font() {
    const QString text = Text();
    QFont font;
    // An empty text stands for the default font; any other text must be one that QFont can parse.
    if (!text.isEmpty() && !font.fromString(text)) throw Damaged("字体 " + text.toStdString() + " 不对");
    return font;
  }
  std::size_t Remaining() const { return FStream.remaining(); }

  // Builds the error without throwing it, so each caller writes the throw itself. ReadFrom uses it
  // as well, for its checks on the header, flags and leftover bytes.
  static EColumnsStreamError Damaged(const std::string& Why) {
    return EColumnsStreamError("列设置数据已损坏：" + Why);
  }

 private:
  ByteStream& FStream;
};

}  // namespace

void TColumnsWrapper::WriteTo(TStream& Stream) const {
  tarvix::text::saveStringToStream(Stream, kSignature);
  Stream.writeInt32(kVersion);
  Stream.writeInt32(std::int32_t(FColumns.Count()));
  for (int i = 0; i < FColumns.Count(); ++i) {
    const TColumn& c = *FColumns.Items(i);
    const TColumnTitle& title = c.Title();
    // Ten yes-or-no settings share one integer: a column that is only read-only and sortable
    // stores 4 + 16 = 20.
    std::int32_t flags = 0;
    if (c.FAlignmentAssigned) flags |= cfAlignmentAssigned;
    if (title.FCaptionAssigned) flags |= cfCaptionAssigned;
    if (c.FReadOnly) flags |= cfReadOnly;
    if (c.LoadButton) flags |= cfLoadButton;
    if (c.Sortable) flags |= cfSortable;
    if (c.ShowZero) flags |= cfShowZero;
    if (c.CalendarShowCheckBox) flags |= cfCalendarShowCheckBox;
    if (c.CheckBox) flags |= cfCheckBox;
    if (c.PopDateAllowed) flags |= cfPopDateAllowed;
    if (c.PopComboBoxAllowed) flags |= cfPopComboBoxAllowed;
    WriteText(Stream, c.FFieldName);
    WriteInt(Stream, flags);
    WriteEnum(Stream, c.FAlignment);
    // An assigned width takes precedence if both marks are set, so at most one of them comes back
    // on reading.
    WriteEnum(Stream, c.FWidthAssigned  ? TWidthKind::wkAssigned
                      : c.FWidthApplied ? TWidthKind::wkApplied
                                        : TWidthKind::wkDefault);
    WriteInt(Stream, c.FWidth);
    WriteEnum(Stream, c.ButtonStyle);
    WriteInt(Stream, c.Color);
    WriteInt(Stream, c.DropDownRows);
    WriteText(Stream, c.Font.toString());
    WriteEnum(Stream, c.ImeMode);
    WriteText(Stream, c.ImeName);
    WriteTexts(Stream, c.PickList);
    WriteText(Stream, title.FCaption);
    WriteEnum(Stream, title.Alignment);
    WriteInt(Stream, title.Color);
    WriteText(Stream, title.Font.toString());
    WriteEnum(Stream, c.DataTypePro);
    WriteText(Stream, c.TailCaption);
    WriteEnum(Stream, c.DataTypeApp);
    WriteInt(Stream, c.FMaxColWidth);
    WriteInt(Stream, c.FDataWidth);
    WriteInt(Stream, c.FDataDec);
    WriteInt(Stream, c.ColColor);
    WriteText(Stream, c.ValueTrue);
    WriteText(Stream, c.ValueFalse);
    WriteText(Stream, c.PopDate);
    WriteTexts(Stream, c.PopListStrings);
    WriteTexts(Stream, c.PopListValues);
    WriteEnum(Stream, c.CalcMode);
  }
}

void TColumnsWrapper::ReadFrom(TStream& Stream) {
  // The old columns go before anything is checked, so even a stream with a wrong signature empties
  // the list.
  FColumns.Clear();
  TColumnReader in(Stream);
  try {
    if (in.Text() != kSignature) throw TColumnReader::Damaged("不是列设置数据");
    if (const std::int32_t version = in.Int(); version != kVersion)
      throw TColumnReader::Damaged("不认识的版本 " + std::to_string(version));
    const std::int32_t count = in.Int();
    // Zero is valid and leaves the list empty, provided nothing follows the count.
    if (count < 0) throw TColumnReader::Damaged("列数 " + std::to_string(count) + " 不对");
    for (std::int32_t i = 0; i < count; ++i) {
      // A column is read whole before it joins the others; the count alone allocates nothing.
      if (in.Remaining() == 0) throw TColumnReader::Damaged("列数 " + std::to_string(count) + " 多于数据");
      // The column is in the list while its fields are still being read; if one of them fails, the
      // catch below removes it with the rest.
      TColumn& c = *FColumns.Add();
      TColumnTitle& title = c.Title();
      c.FFieldName = in.Text();
      const std::int32_t flags = in.Int();
      // An unknown bit, such as 1024, is treated as damage rather than ignored.
      if (flags & ~cfAllFlags) throw TColumnReader::Damaged("标志 " + std::to_string(flags) + " 不对");
      c.FAlignmentAssigned = flags & cfAlignmentAssigned;
      title.FCaptionAssigned = flags & cfCaptionAssigned;
      c.FReadOnly = flags & cfReadOnly;
      c.LoadButton = flags & cfLoadButton;
      c.Sortable = flags & cfSortable;
      c.ShowZero = flags & cfShowZero;
      c.CalendarShowCheckBox = flags & cfCalendarShowCheckBox;
      c.CheckBox = flags & cfCheckBox;
      c.PopDateAllowed = flags & cfPopDateAllowed;
      c.PopComboBoxAllowed = flags & cfPopComboBoxAllowed;
      // The argument is the highest value accepted here. If an enumeration gains a value after it,
      // the new last one must be passed, or columns saved with it are refused.
      c.FAlignment = in.Enum(TAlignment::taCenter);
      const TWidthKind width = in.Enum(TWidthKind::wkApplied);
      // The single stored kind becomes two marks again, and wkDefault leaves both false.
      c.FWidthAssigned = width == TWidthKind::wkAssigned;
      c.FWidthApplied = width == TWidthKind::wkApplied;
      c.FWidth = in.Int();
      c.ButtonStyle = in.Enum(TColumnButtonStyle::cbsNone);
      c.Color = in.Int();
      c.DropDownRows = in.Int();
      c.Font = in.Font();
      c.ImeMode = in.Enum(TImeMode::imHanguel);
      c.ImeName = in.Text();
      c.PickList = in.Texts();
      title.FCaption = in.Text();
      title.Alignment = in.Enum(TAlignment::taCenter);
      title.Color = in.Int();
      title.Font = in.Font();
      c.DataTypePro = in.Enum(TKVBDataTypePro::dpCurrency);
      c.TailCaption = in.Text();
      c.DataTypeApp = in.Enum(TKVBDataTypeApp::daHl);
      c.FMaxColWidth = in.Int();
      c.FDataWidth = in.Int();
      c.FDataDec = in.Int();
      c.ColColor = in.Int();
      c.ValueTrue = in.Text();
      c.ValueFalse = in.Text();
      c.PopDate = in.Text();
      c.PopListStrings = in.Texts();
      c.PopListValues = in.Texts();
      c.CalcMode = in.Enum(TCalcMode::ccCount);
    }
    // Leftover bytes count as damage, so nothing else may follow the columns in the same stream.
    if (in.Remaining() != 0) throw TColumnReader::Damaged("最后一列之后还有 " + std::to_string(in.Remaining()) + " 字节");
  } catch (...) {
    // Drops the columns read so far, then passes the same error on, so the caller gets the full
    // set or none.
    FColumns.Clear();
    throw;
  }
}
