#pragma once

// The record editor for business objects with an owner, a share flag and allowed users
// (customers and the like): a rights page whose three groups only holders of the three rights
// change, and a "转换" menu that turns the record into a new record of another business object,
// remembering where it came from.
//
// Deliberate differences from the editor this one follows:
// - Allowed users are stored as names between commas (",li,wang,"), the form the data-right
//   filter grants by, and shown in the user picker's form ("li;wang;").
// - The origin's key from a conversion link must be a whole number; otherwise the conversion is
//   not recorded and the user is told.
// - A conversion is recorded by the first save that stores the new record, not by every later
//   save in the same window.
// - Copying the origin's values leaves no pending row behind, so the save inserts one record.

#include "zaru/forms/editor/weditorfm.h"

class QCheckBox;
class TButtonEdit;
class TFieldGroupBox;

class ZARU_EXPORT TWEditorCustFm : public TWEditorFm {
    Q_OBJECT

public:
    explicit TWEditorCustFm(QWidget* Parent = nullptr);
    ~TWEditorCustFm() override;

    // ---- fields
    std::string OriginType;
    std::string OriginNo;
    TDataSet* OriginDataset = nullptr;
    QString MasterDatasetName;

    // ---- overridden steps
    void InitPageData() override;
    void ControlEditState(bool Browse) override;
    void ClearData() override;
    bool ReadMasterData() override;
    bool SaveMasterData() override;
    void DoSave() override;
    void GetDataSetMasterSQL(std::string& SQL) override;
    void ApplinkDoAdd(const std::string& Params) override;
    // ---- added after the base editor's
    virtual void SaveTrans();

    // Rebuilds the conversion menu from the function row.
    void GetTrans();
    void BtnTransClick(QAction* Item);
    void BtnEditvOwnerButtonClick();
    void BtnEditvAllowedUsersButtonClick();

    // ---- components
    QWidget* TabSheetFunc;
    TFieldGroupBox *RzGroupBox1, *RzGroupBox2, *RzGroupBox3;
    TButtonEdit* BtnEditvOwner;
    QCheckBox* CheckBoxShare;
    TButtonEdit* BtnEditvAllowedUsers;
    QToolButton* BtnTrans;
    QMenu* PopupMenuTrans;

protected:
    void FormClose() override;

private:
    bool RightsShown() const;
    bool RightGranted(const QWidget* Group) const;

    // Set by a conversion link whose origin key is valid, until the save records it.
    bool FTransPending = false;
};
