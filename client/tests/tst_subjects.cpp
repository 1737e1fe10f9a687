// Observers of named subjects: one per owner and subject, last registered first, and never a
// call into a freed owner.

#include "client/subjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class SubjectsTest : public testing::Test {
 protected:
  ~SubjectsTest() override {
    // The registry is the process's; leave it as found.
    for (QObject* owner : {&first, &second}) subjects.UnRegisterObserver("客户", owner);
  }
  TSubjects& subjects = *TSubjects::GetInstance();
  QObject first, second;
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(SubjectsTest, OneObserverPerOwnerAndSubjectCalledLastToFirst) {
  subjects.RegisterObserver("客户", &first, [this] { calls.push_back("first, replaced"); });
  subjects.RegisterObserver("客户", &first, [this] { calls.push_back("first"); });
  subjects.RegisterObserver("客户", &second, [this] { calls.push_back("second"); });
  subjects.RegisterObserver("供应商", &second, [this] { calls.push_back("other subject"); });
  subjects.NotifySubject("客户");
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  subjects.UnRegisterObserver("供应商", &second);
  subjects.UnRegisterObserver("客户", &second);
  calls.clear();
  subjects.NotifySubject("客户");
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST_F(SubjectsTest, AFreedOwnerIsNeverCalledAndAThrowingOneDoesNotStopTheRest) {
  auto gone = std::make_unique<QObject>();
  subjects.RegisterObserver("客户", &first, [this] { calls.push_back("first"); });
  subjects.RegisterObserver("客户", gone.get(), [this] { calls.push_back("freed"); });
  subjects.RegisterObserver("客户", &second, [] { throw std::runtime_error("观察者出错"); });
  gone.reset();
  subjects.NotifySubject("客户");
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // The next registration scanning back drops the dead observer first.
  const auto before = subjects.Observers().size();
  subjects.RegisterObserver("报表", &first, {});
  EXPECT_EQ(subjects.Observers().size(), before);
  subjects.UnRegisterObserver("报表", &first);
}
