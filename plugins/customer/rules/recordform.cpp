/*
 * Turns the values of a follow-up record into something a form can act on: a refusal text or
 * nothing, a merged phone list, an SQL statement or a reminder. The functions share no state and
 * send nothing themselves; AddPartyNumbers alone changes an argument. Text values enter the SQL
 * through quoted and numbers through to_string, while a table name is joined in as it stands, so
 * it has to be checked before the call.
 */
#include "plugins/customer/rules/recordform.h"

#include "platform/text/datetime.h"
#include "platform/text/encoding.h"
#include "platform/text/sqlquote.h"
#include "zaru/controls/inputs/panelbinding.h"

#include <QString>

using tarvix::text::quoted;

bool TRecordRules::OtherAuthor(const std::string& Creator, const std::string& UserName)
{
    // Compared as QString, since folding the case of UTF-8 bytes would miss letters outside ASCII;
    // "SALES" and "sales" are one author.
    return QString::fromStdString(Creator).compare(QString::fromStdString(UserName), Qt::CaseInsensitive) != 0;
}

std::optional<std::string> TRecordRules::EditRefusal(
    const std::string& Creator, const std::string& UserName, TDateTime CreateDate, TDateTime ServerDate)
{
    // Authorship is tested first, so another user's old record is refused for its author, not for
    // its day.
    if (OtherAuthor(Creator, UserName))
        return "不是本人的记录，不可以修改或删除！";
    // Calendar days are compared, not elapsed hours: a record written at 23:59 is closed a minute
    // later.
    if (tarvix::text::dateOf(CreateDate) != tarvix::text::dateOf(ServerDate))
        return "不是当日的记录，不可以修改或删除！";
    return std::nullopt;
}

std::size_t TRecordRules::MemoBytes(const std::string& Text)
{
    return tarvix::text::toGb18030(Text).size();
}

std::optional<std::string> TRecordRules::MemoRefusal(const std::string& Text)
{
    if (Text.empty())
        return "内容未填写！";
    // Text is UTF-8, where a Chinese character mostly takes three bytes; the limit counts GB18030
    // bytes, so size() of Text would refuse too early.
    const std::size_t bytes = MemoBytes(Text);
    if (bytes > MaxMemoBytes)
        return TPanelBinding::TextTooLongMessage("内容", bytes);
    return std::nullopt;
}

void TRecordRules::AddPartyNumbers(std::vector<std::string>& Phones, const std::string& Tel, const std::string& Mobile)
{
    // Both numbers go in at the front, so the mobile must be inserted before the landline for the
    // landline to end on top.
    if (!Mobile.empty())
        Phones.insert(Phones.begin(), Mobile);
    if (!Tel.empty())
        Phones.insert(Phones.begin(), Tel);
}

std::string TRecordRules::ContactsSQL(const std::string& Type, std::int32_t CustomerNo)
{
    return " SELECT vContact FROM Cust_Contacts WHERE vType=" + quoted(Type)
        + " AND iCustomerNo = " + std::to_string(CustomerNo);
}

std::string TRecordRules::ContactPhonesSQL(std::int32_t CustomerNo, const std::string& Contact)
{
    return "Select vPhoneNumber from Cust_PhoneBook where iCustomerNo =" + std::to_string(CustomerNo)
        + " and vContact = " + quoted(Contact) + " and vPhoneKind in ('座机','手机')";
}

std::string TRecordRules::PartyRowSQL(const std::string& Table, std::int32_t CustomerNo)
{
    return " Select * from " + Table + " Where iCustomerNo=" + std::to_string(CustomerNo);
}

std::string TRecordRules::PartyPickSQL(const std::string& Table)
{
    return "Select vCustomerName 名称,vCustomerKind 类别,iCustomerNo 编号 from " + Table;
}

std::string TRecordRules::StoredPartySQL(std::int32_t KeyNo)
{
    return "select iCustomerNo, vType from Cust_Record where iNo = " + std::to_string(KeyNo);
}

std::string TRecordRules::RemindDateTime(const std::string& DateText, const std::string& TimeText)
{
    return DateText + " " + TimeText;
}

TRecordRules::TReminder TRecordRules::Reminder(const std::string& CustomerName, const std::string& Topic,
    const std::string& Type, const std::string& Table, std::int32_t KeyNo, std::int32_t CustomerNo,
    TDateTime RemindDate)
{
    TReminder reminder;
    reminder.Title = "跟进记录";
    reminder.Text = CustomerName + "/" + Topic;
    // Type, CustomerTable and iCustomerNo are the names TPartyLink::Parse reads back; KeyField
    // carries the record's number.
    reminder.Link = "app://CustRecord?Type=" + Type + "&CustomerTable=" + Table + "&KeyField=" + std::to_string(KeyNo)
        + "&iCustomerNo=" + std::to_string(CustomerNo);
    reminder.Time = RemindDate;
    return reminder;
}
