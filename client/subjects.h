#pragma once

// Observers of named subjects, shared by the shell and every plug-in through the host services:
// a window registers a procedure under a subject and is called whenever that subject is
// notified. An observer whose owner has been freed counts as dead: it is never called, and the
// next registration or removal scanning past it drops it.

#include "zaru/core/interfaces/servicesinterface.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class TObserver {
 public:
  TObserver(std::string Subject, QObject* Owner, TObserverUpdateProcedure Proc);

  const std::string& Subject() const { return FSubject; }
  QObject* Owner() const { return FOwner; }
  const std::string& OwnerName() const { return FOwnerName; }
  bool Living() const { return !FOwner.isNull(); }
  const TObserverUpdateProcedure& Proc() const { return FProc; }

 private:
  std::string FSubject;
  QPointer<QObject> FOwner;
  std::string FOwnerName;  // the owner's object name when the observer was made
  TObserverUpdateProcedure FProc;
};

class TSubjects {
 public:
  // The one registry of the process, made on first use.
  static TSubjects* GetInstance();

  // The last observer that is dead, or that has this owner and subject, goes (only that one);
  // then the new observer is appended.
  void RegisterObserver(const std::string& Subject, QObject* Owner, TObserverUpdateProcedure Proc);
  // The last observer that is dead, or that has this owner and subject, goes.
  void UnRegisterObserver(const std::string& Subject, QObject* Owner);
  // Calls every living observer of the subject (exact name), from the last registered to the
  // first; an error raised by one is dropped and the next is called.
  void NotifySubject(const std::string& Subject);

  const std::vector<std::shared_ptr<TObserver>>& Observers() const { return FObservers; }

 private:
  // Drops the last observer, scanning back, that is dead or matches.
  void RemoveLast(const std::string& Subject, QObject* Owner);

  std::vector<std::shared_ptr<TObserver>> FObservers;
};
