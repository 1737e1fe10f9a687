/*
 * Keeps observers in one list in the order they registered and scans it from the back, both to
 * remove and to notify. Registering runs the same one-entry removal as unregistering before it
 * appends. Notifying walks a copy whose shared pointers keep an observer alive even when a
 * procedure removes it meanwhile.
 */
#include "client/subjects.h"

TObserver::TObserver(std::string Subject, QObject* Owner, TObserverUpdateProcedure Proc)
    : FSubject(std::move(Subject)),
      FOwner(Owner),
      FOwnerName(Owner ? Owner->objectName().toStdString() : std::string()),
      FProc(std::move(Proc)) {}

TSubjects* TSubjects::GetInstance() {
  static TSubjects instance;
  return &instance;
}

void TSubjects::RemoveLast(const std::string& Subject, QObject* Owner) {
  for (auto it = FObservers.rbegin(); it != FObservers.rend(); ++it) {
    const TObserver& observer = **it;
    if (!observer.Living() || (observer.Owner() == Owner && observer.Subject() == Subject)) {
      // base() points one past the element, hence the step first: with three entries and it at the
      // last, this erases begin() + 2.
      FObservers.erase(std::next(it).base());
      return;
    }
  }
}

void TSubjects::RegisterObserver(const std::string& Subject, QObject* Owner, TObserverUpdateProcedure Proc) {
  RemoveLast(Subject, Owner);
  FObservers.push_back(std::make_shared<TObserver>(Subject, Owner, std::move(Proc)));
}

void TSubjects::UnRegisterObserver(const std::string& Subject, QObject* Owner) { RemoveLast(Subject, Owner); }

void TSubjects::NotifySubject(const std::string& Subject) {
  // A procedure may register or remove observers; the calls go by the list as it was.
  const std::vector<std::shared_ptr<TObserver>> observers = FObservers;
  for (auto it = observers.rbegin(); it != observers.rend(); ++it) {
    const TObserver& observer = **it;
    // Asked anew before each call, since an earlier procedure may have freed this owner.
    if (!observer.Living() || observer.Subject() != Subject || !observer.Proc()) continue;
    try {
      observer.Proc()();
    } catch (...) {
    }
  }
}
