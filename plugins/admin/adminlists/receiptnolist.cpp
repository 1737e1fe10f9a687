/*
 * Editor for the rules that number receipts. The running-number box shows a sample while the
 * record holds a length in iLength, so ReadMasterData turns the length into a sample and
 * SaveMasterData turns the sample back into a length. CheckInputData first tests the entries
 * themselves and then asks the database whether another rule has the prefix. Both data methods run
 * the base class first and stop when it fails.
 */
#include "plugins/admin/adminlists/receiptnolist.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "plugins/admin/logic/listeditorrules.h"
#include "zaru/controls/controlhooks.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/textinputs.h"

#include <QDate>
#include <QLabel>

namespace {

QStringList texts(const std::vector<std::string>& values)
{
    QStringList list;
    for (const std::string& value : values)
        list << QString::fromStdString(value);
    return list;
}

} // namespace

TSys_ReceiptNoFM::TSys_ReceiptNoFM(QWidget* Parent)
    : TAdminListEditFm(Parent)
{
    setWindowTitle("单号规则设置");
    const TPageLayout page = BaseLayout();
    EditvReceiptName = page.Input<TFieldEdit>("功  能", "EditvReceiptName", "vReceiptName", kLeft, 0, kWidth);
    EditvTableName = page.Input<TFieldEdit>("表  名", "EditvTableName", "vTableName", kRight, 0, kWidth);
    // 格式: prefix - date format - running-number sample.
    EditvMark = page.Input<TFieldEdit>("格  式", "EditvMark", "vMark", kLeft, 1, 100);
    // The remaining parts of the format line up from this rectangle. With its right edge at R the
    // date box starts at R+18 and, being 110 wide, ends at R+127; the second dash then stands at
    // R+133 and the sample box at R+145.
    const QRect mark = EditvMark->geometry();
    const auto dash = [&](int x) {
        auto* label = new QLabel("-", TabSheetBase);
        label->move(x, mark.y() + 4);
    };
    dash(mark.right() + 6);
    // Built by hand rather than through page.Input, because it sits between two grid columns; its
    // object name and hint are therefore set here.
    auto* time = new TFieldComboBox(TabSheetBase);
    time->setObjectName("ComboBoxvTime");
    SetTextHint(time, "vTime");
    time->SetStyle(TFieldComboBox::csDropDownList);
    time->addItems(texts(TListEditorRules::ReceiptDateFormats()));
    time->setGeometry(mark.right() + 18, mark.y(), 110, mark.height());
    ComboBoxvTime = time;
    dash(time->geometry().right() + 6);
    // No field name is given to this box, which is why iLength is read and written by hand below.
    ComboLength = new QComboBox(TabSheetBase);
    ComboLength->setObjectName("ComboLength");
    ComboLength->addItems(texts(TListEditorRules::ReceiptSamples()));
    ComboLength->setGeometry(time->geometry().right() + 18, mark.y(), 70, mark.height());
    FitRows(2);
}

void TSys_ReceiptNoFM::InitTBField()
{
    FunctionName = "系统管理.单号规则设置";
    ReceiptType = "单号规则设置";
    TWListEditFm::InitTBField();
}

bool TSys_ReceiptNoFM::CheckInputData()
{
    const std::string prefix = EditvMark->text().toStdString();
    if (!Accept(TAdminInputChecks::ReceiptNo(EditvReceiptName->text().toStdString(), prefix,
            ComboBoxvTime->currentText().toStdString(), ComboLength->currentText().toStdString())))
        return false;
    // The record being edited is left out by its key, otherwise saving it with an unchanged prefix
    // would be refused. Quotes in the prefix are doubled to keep the literal whole.
    const auto other = GetFormConnection()->OpenQuery("Select vReceiptName FROM Sys_ReceiptNoSetting WHERE iNo <> "
        + std::to_string(CurrentKey) + " and vMark='" + tarvix::text::quotesDoubled(prefix) + "'");
    other->first();
    if (other->eof())
        return true;
    // The first rule found is named in the refusal, so the user sees who has the prefix.
    return Accept(TAdminInputChecks::ReceiptPrefixTaken(other->field(0).asString()));
}

bool TSys_ReceiptNoFM::ReadMasterData()
{
    if (!TWListEditFm::ReadMasterData())
        return false;
    // Runs after the base call has succeeded, since it reads the current row of ListDataset.
    ComboLength->setCurrentText(QString::fromStdString(
        TListEditorRules::SampleForLength(static_cast<int>(ListDataset->fieldByName("iLength").asInteger()))));
    return true;
}

bool TSys_ReceiptNoFM::SaveMasterData()
{
    if (!TWListEditFm::SaveMasterData())
        return false;
    ListDataset->fieldByName("iLength").setAsInteger(
        TListEditorRules::SampleLength(ComboLength->currentText().toStdString()));
    // Only a new rule gets its date part and starting count. Doing this on an edit as well would
    // set a running count back to 1.
    if (EditState == esInsert) {
        const QDate today = ControlToday();
        ListDataset->fieldByName("vGenDate")
            .setAsString(TListEditorRules::ReceiptDateText(
                ComboBoxvTime->currentText().toStdString(), today.year(), today.month(), today.day()));
        ListDataset->fieldByName("iCurrentValue").setAsInteger(1);
        ListDataset->fieldByName("vLink").setAsString("-");
    }
    return true;
}
