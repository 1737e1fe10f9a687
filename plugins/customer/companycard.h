#pragma once

// What the customer and the supplier card share, over the editor each of them is: the company
// inputs their first page opens with, the city picked in the province/city tree (read from and
// stored into vCityCode, vProvince and vCity), the web address tidied when the user leaves its
// box, and the plug-in's connection and services. Made for TWEditorFm and TWEditorCustFm alone.

#include "plugins/customer/cardlayout.h"
#include "zaru/forms/editor/weditorfm.h"

class QComboBox;
class QLineEdit;
class TPageLayout;
class TTreeComboBox;

template <class Editor> class TCompanyCard : public Editor {
public:
    explicit TCompanyCard(QWidget* Parent);

    IConnection* GetFormConnection() override;
    IServicesInterface* GetFormServices() override;
    // In the browse state the tree shows the record's city.
    bool ReadMasterData() override;
    // With a node picked: its text, its province and city.
    bool SaveMasterData() override;

    // The first node whose text is Text.
    void SelectCityNode(const QString& Text);

    QLineEdit *EditCustomerName, *EditShortName, *EditTel, *EditFax, *EditMail, *EditWeb;
    QComboBox *ComboCustomerKind, *ComboIndustry, *ComboSource;
    TTreeComboBox* TreeComboCity = nullptr;

protected:
    // Labels at the left of each column, inputs 70 pixels right of their label.
    static constexpr int kLeft = CardLayout::kLeft, kRight = CardLayout::kRight, kWidth = CardLayout::kWidth,
                         kWide = kRight + kWidth - kLeft;

    // Rows 0 to 4 of Page: the name across both columns, then short name and level, industry and
    // source, telephone and fax, mail and web address.
    void LayOutCompany(const TPageLayout& Page);
};
