#include "zaru/core/utils.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/stringlist.h"
#include "zaru/core/global.h"

void TUtils::GetAllUsers(TStringList& Items)
{
    Items.clear();
    TClientDataSet* users = TGlobal::GetInstance()->GetUserDataset(false);
    for (users->first(); !users->eof(); users->next())
        Items.add(users->fieldByName("vUserName").asString());
}
