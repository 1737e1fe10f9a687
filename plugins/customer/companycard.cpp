/*
 * Extends an editor with the company inputs, the city tree handling and the plug-in's connection
 * and services. The derived card's constructor calls LayOutCompany and creates TreeComboCity
 * itself, because reading and saving use the tree without testing it for null. Both run the
 * editor's own step first and stop when it fails.
 */
#include "plugins/customer/companycard.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/customer/custmain.h"
#include "plugins/customer/rules/citychoice.h"
#include "zaru/controls/inputs/choiceinputs.h"
#include "zaru/controls/inputs/pagelayout.h"
#include "zaru/controls/inputs/textinputs.h"
#include "zaru/controls/inputs/treeinputs.h"
#include "zaru/forms/editors/weditorcustfm.h"

namespace {

TFieldComboBox* choice(const TPageLayout& page, const char* label, const char* name, const char* column,
    const char* caption, int x, int row, int width)
{
    auto* combo = page.Input<TFieldComboBox>(label, name, column, x, row, width, caption);
    combo->SetStyle(TFieldComboBox::csDropDownList);
    return combo;
}

// The edit is also the connection's context object, so the connection ends with it and the
// captured pointer cannot outlive it. QLineEdit's setText does not emit editingFinished, so
// writing the tidied text back does not run this again.
void tidyWebAddressOnLeaving(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit] {
        const QString tidy = QString::fromStdString(TCityChoice::WebAddress(edit->text().toStdString()));
        if (tidy != edit->text())
            edit->setText(tidy);
    });
}

} // namespace

template <class Editor>
TCompanyCard<Editor>::TCompanyCard(QWidget* Parent)
    : Editor(Parent)
{ }

template <class Editor> IConnection* TCompanyCard<Editor>::GetFormConnection()
{
    return GetClientConnection();
}

template <class Editor> IServicesInterface* TCompanyCard<Editor>::GetFormServices()
{
    return GetClientServices();
}

template <class Editor> void TCompanyCard<Editor>::LayOutCompany(const TPageLayout& Page)
{
    // The name starts at 20 and is 380 + 250 - 20 = 610 wide, so it ends at 630, where the right
    // column's inputs end too.
    EditCustomerName = Page.Input<TFieldEdit>("名  称", "EditCustomerName", "vCustomerName", kLeft, 0, kWide, "名称");
    EditShortName = Page.Input<TFieldEdit>("简  称", "EditShortName", "vShortName", kLeft, 1, kWidth, "简称");
    ComboCustomerKind = choice(Page, "级  别", "ComboCustomerKind", "vCustomerKind", "级别", kRight, 1, kWidth);
    ComboIndustry = choice(Page, "行  业", "ComboIndustry", "vIndustry", "行业", kLeft, 2, kWidth);
    ComboSource = choice(Page, "来  源", "ComboSource", "vSource", "来源", kRight, 2, kWidth);
    EditTel = Page.Input<TFieldEdit>("电  话", "EditTel", "vTel", kLeft, 3, kWidth, "电话");
    EditFax = Page.Input<TFieldEdit>("传  真", "EditFax", "vFax", kRight, 3, kWidth, "传真");
    EditMail = Page.Input<TFieldEdit>("邮  箱", "EditMail", "vMail", kLeft, 4, kWidth, "邮箱");
    EditWeb = Page.Input<TFieldEdit>("网  址", "EditWeb", "vWeb", kRight, 4, kWidth, "网址");
    tidyWebAddressOnLeaving(EditWeb);
}

template <class Editor> void TCompanyCard<Editor>::SelectCityNode(const QString& Text)
{
    TreeComboCity->SelectNode(Text);
}

template <class Editor> bool TCompanyCard<Editor>::ReadMasterData()
{
    if (!Editor::ReadMasterData())
        return false;
    // Outside the browse state the tree keeps its selection. A missing dataset or column selects
    // by an empty text.
    if (this->EditState == Editor::esBrowse) {
        const tarvix::dataset::Field* code
            = this->MasterDataset ? this->MasterDataset->findField("vCityCode") : nullptr;
        SelectCityNode(code ? QString::fromStdString(code->asString()) : QString());
    }
    return true;
}

template <class Editor> bool TCompanyCard<Editor>::SaveMasterData()
{
    if (!Editor::SaveMasterData())
        return false;
    QTreeWidgetItem* node = TreeComboCity->Selected();
    // No picked node is not a failure: the save goes on and the three city fields keep their
    // values.
    if (!node)
        return true;
    const TCityChoice::TStored stored = TCityChoice::Split(TreeComboCity->Text().toStdString(),
        node->parent() ? node->parent()->text(0).toStdString() : std::string(), node->parent() != nullptr);
    this->MasterDataset->fieldByName("vCityCode").setAsString(stored.CityCode);
    this->MasterDataset->fieldByName("vProvince").setAsString(stored.Province);
    this->MasterDataset->fieldByName("vCity").setAsString(stored.City);
    return true;
}

// The member bodies are in this file alone, so a card over another editor needs its own line here
// or it will not link.
template class TCompanyCard<TWEditorFm>;
template class TCompanyCard<TWEditorCustFm>;
