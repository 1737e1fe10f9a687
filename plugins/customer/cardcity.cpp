/*
 * Moves a city between a record and the province/city tree: reading selects a node by the stored
 * code, saving lets TCityChoice split the picked node into code, province and city. Saving with no
 * node picked leaves the record's three fields as they were.
 */
#include "plugins/customer/cardcity.h"

#include "platform/dataset/clientdataset.h"
#include "plugins/customer/rules/citychoice.h"
#include "zaru/controls/inputs/treeinputs.h"

#include <QLineEdit>

namespace CardCity {

void SelectCityNode(TTreeComboBox* Tree, const QString& Text)
{
    Tree->SelectNode(Text);
}

void ReadCity(TTreeComboBox* Tree, TDataSet* Record)
{
    const tarvix::dataset::Field* code = Record ? Record->findField("vCityCode") : nullptr;
    SelectCityNode(Tree, code ? QString::fromStdString(code->asString()) : QString());
}

void SaveCity(TTreeComboBox* Tree, TDataSet* Record)
{
    QTreeWidgetItem* node = Tree->Selected();
    if (!node)
        return;
    // A node under a parent passes the parent's text and true; a top-level node passes an empty
    // text and false.
    const TCityChoice::TStored stored = TCityChoice::Split(Tree->Text().toStdString(),
        node->parent() ? node->parent()->text(0).toStdString() : std::string(), node->parent() != nullptr);
    Record->fieldByName("vCityCode").setAsString(stored.CityCode);
    Record->fieldByName("vProvince").setAsString(stored.Province);
    Record->fieldByName("vCity").setAsString(stored.City);
}

void TidyWebAddressOnLeaving(QLineEdit* Edit)
{
    QObject::connect(Edit, &QLineEdit::editingFinished, Edit, [Edit] {
        const QString tidy = QString::fromStdString(TCityChoice::WebAddress(Edit->text().toStdString()));
        if (tidy != Edit->text())
            Edit->setText(tidy);
    });
}

} // namespace CardCity
