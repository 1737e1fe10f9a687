#include "zaru/core/objectinterfaces.h"

#include "zaru/core/interfaces/clientinterface.h"
#include "zaru/core/interfaces/databaseinterface.h"
#include "zaru/core/interfaces/icdriverinterface.h"
#include "zaru/core/interfaces/iexpress.h"
#include "zaru/core/interfaces/registryinterface.h"
#include "zaru/core/interfaces/reportinterface.h"
#include "zaru/core/interfaces/servicesinterface.h"

#include <QObject>

namespace {

// A class deriving from two interfaces holds two IInterface bases, and a cast to IInterface is
// ambiguous; a cast to one of the interfaces it derives from is not.
template <class... Interfaces>
IInterface* FirstInterface(QObject* obj) {
  IInterface* found = nullptr;
  ((found = found ? found : static_cast<IInterface*>(dynamic_cast<Interfaces*>(obj))), ...);
  return found;
}

}  // namespace

IInterface* InterfaceOf(TObject* obj) {
  if (!obj) return nullptr;
  return FirstInterface<IInterface, ICRMApplink, IExecuteObject, IWGCFormInterface, IWGCClassInterface,
                        TWGCTabSheetInterface, ICRMModalFormCanLoad, IFunctionRequest, IFunctionExecute, IPagedForm,
                        ICRMTabSheet, IOptionFrame, ITaskEditor, IVisitedHistory, IGlobalRecordsetFrame, ICanReportOut,
                        ICanReportOutEx, IReport, IReportEx, IExpress, IServicesInterface, IClientInterface,
                        IZelvoClientInterface, IConnection, IConnProvider, IICDriver>(obj);
}
