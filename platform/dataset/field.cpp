/*
 * Gives typed access to a value that the field itself does not hold: each read fetches it from the
 * dataset and converts it with the functions of fieldvalue, so it follows the dataset's current
 * record. The setters wrap their argument in a Variant and meet in write, which converts it to the
 * field's type. Changes to display settings are kept in the field and announced to the dataset
 * when they differ from before.
 */
#include "platform/dataset/field.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"

#include <limits>

namespace tarvix::dataset {

void Field::setVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    // Announced after the new value is stored, so a control that asks the field during the event
    // sees the new setting.
    dataSet_->fieldLayoutChanged();
}

void Field::setDisplayLabel(std::string label)
{
    if (displayLabel_ == label)
        return;
    displayLabel_ = std::move(label);
    dataSet_->fieldLayoutChanged();
}

void Field::setDisplayWidth(int width)
{
    if (displayWidth_ == width)
        return;
    displayWidth_ = width;
    dataSet_->fieldLayoutChanged();
}

FieldAlignment Field::alignment() const
{
    if (alignmentSet_)
        return alignment_;
    return isNumericType(def_.type) ? FieldAlignment::Right : FieldAlignment::Left;
}

void Field::setAlignment(FieldAlignment alignment)
{
    // Both parts are tested, so explicitly choosing Left on a text field still counts as a change
    // the first time.
    if (alignmentSet_ && alignment_ == alignment)
        return;
    alignmentSet_ = true;
    alignment_ = alignment;
    dataSet_->fieldLayoutChanged();
}

void Field::write(const Variant& value)
{
    // The conversion runs before setFieldValue is called, so a value that does not convert throws
    // without reaching the dataset.
    dataSet_->setFieldValue(*this, toFieldValue(def_, value));
}

bool Field::isNull() const
{
    return dataSet_->fieldValue(*this).isNull();
}

void Field::clear()
{
    write(Variant());
}

std::string Field::asString() const
{
    return textOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsString(std::string_view value)
{
    // An empty text is converted to null, for number and date fields too.
    write(Variant(value));
}

std::int32_t Field::asInteger() const
{
    // Read in 64 bits and then checked, so 3000000000 raises an error instead of wrapping to a
    // negative number.
    const std::int64_t v = asLargeInt();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw DataSetError("字段'" + def_.name + "'的值" + std::to_string(v) + "超出整数范围");
    return static_cast<std::int32_t>(v);
}

void Field::setAsInteger(std::int32_t value)
{
    write(Variant(std::int64_t {value}));
}

std::int64_t Field::asLargeInt() const
{
    return integerOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsLargeInt(std::int64_t value)
{
    write(Variant(value));
}

double Field::asFloat() const
{
    return floatOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsFloat(double value)
{
    write(Variant(value));
}

Currency Field::asCurrency() const
{
    return currencyOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsCurrency(Currency value)
{
    write(Variant(value));
}

bool Field::asBoolean() const
{
    return booleanOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsBoolean(bool value)
{
    write(Variant(value));
}

text::DateTime Field::asDateTime() const
{
    return dateTimeOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsDateTime(text::DateTime value)
{
    write(Variant::dateTime(value));
}

Bytes Field::asBytes() const
{
    return bytesOf(def_, dataSet_->fieldValue(*this));
}

void Field::setAsBytes(Bytes value)
{
    write(Variant(std::move(value)));
}

Variant Field::asVariant() const
{
    return dataSet_->fieldValue(*this);
}

void Field::setAsVariant(const Variant& value)
{
    write(value);
}

std::string Field::displayText() const
{
    return displayTextOf(def_, dataSet_->fieldValue(*this));
}

std::string Field::editText() const
{
    return editTextOf(def_, dataSet_->fieldValue(*this));
}

void Field::setEditText(std::string_view text)
{
    setAsString(text);
}

} // namespace tarvix::dataset
