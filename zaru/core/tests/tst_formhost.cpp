/*
 * Checks how forms are created from their meta-objects, named, shown as MDI children or modally,
 * and asked for interfaces. The small classes at the top differ in what they derive from and in
 * whether the meta-object knows a constructor. Object factory, MDI hook and modal hook are shared
 * between tests, so FormHostTest takes them out after each one. Modal runs block, so the step that
 * ends them is queued on a zero timer first.
 */
#include "zaru/core/formhost.h"
#include "zaru/core/objectinterfaces.h"

#include "zaru/core/interfaces/servicesinterface.h"
#include "zaru/core/tests/testapp.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class NamedForm : public QWidget {
  Q_OBJECT
 public:
  // Q_INVOKABLE enters the constructor in the meta-object, which creation from staticMetaObject
  // depends on. The fixed object name makes several instances compete for one name.
  Q_INVOKABLE NamedForm() { setObjectName("fmNamed"); }
};

// Sets no object name, so it is registered under its class name.
class UnnamedForm : public QWidget {
  Q_OBJECT
 public:
  Q_INVOKABLE UnnamedForm() = default;
};

class PlainObject : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE PlainObject() = default;
};

// The implicit constructor is unknown to the meta-object, so CreateObjectOf throws for this class.
class NoInvokableConstructor : public QWidget {
  Q_OBJECT
};

// Two interfaces side by side: two IInterface bases.
class TwoInterfaceForm : public QWidget, public ICRMApplink, public IFunctionRequest {
  Q_OBJECT
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override {
    return QueryInterfaceOf<ICRMApplink, IFunctionRequest>(this, iid, obj);
  }
  // No count is kept: the form belongs to its creator, and letting go of an interface must not
  // delete it.
  std::int32_t _AddRef() noexcept override { return -1; }
  std::int32_t _Release() noexcept override { return -1; }
  void ApplinkInit(TObject*, const char*, bool&) override {}
  std::int32_t Request(const char*, const char*, std::int32_t& Value) override { return Value = 7; }
};

namespace {

class FormHostTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  // The hooks set by the tests refer to their local variables, which are gone by now.
  void TearDown() override {
    SetObjectFactory({});
    SetMdiChildHook({});
    SetModalHook({});
  }
};

TEST_F(FormHostTest, CreatesRegisteredClassesThroughTheFactory) {
  std::unique_ptr<QObject> made(CreateObjectOf(&PlainObject::staticMetaObject));
  EXPECT_NE(qobject_cast<PlainObject*>(made.get()), nullptr);

  struct Case {
    const char* name;
    TClass cls;
    bool form;
  };
  const Case refused[] = {
      {"no class", nullptr, false},
      {"no invokable constructor", &NoInvokableConstructor::staticMetaObject, false},
      {"not a form", &PlainObject::staticMetaObject, true},
  };
  for (const Case& c : refused) {
    // The cast gives both arms of the conditional one type. PlainObject is refused as a form only;
    // CreateObjectOf made one above.
    EXPECT_THROW(c.form ? static_cast<QObject*>(CreateFormOf(c.cls)) : CreateObjectOf(c.cls), EFormHostError) << c.name;
  }

  // The factory is told which class is wanted, and its object is taken as it comes: a request for
  // NamedForm yields an UnnamedForm here.
  std::vector<TClass> asked;
  SetObjectFactory([&](TClass cls) -> TObject* {
    asked.push_back(cls);
    return new UnnamedForm;
  });
  std::unique_ptr<QWidget> form(CreateFormOf(&NamedForm::staticMetaObject));
  EXPECT_NE(qobject_cast<UnnamedForm*>(form.get()), nullptr);
  EXPECT_EQ(asked, std::vector<TClass>{&NamedForm::staticMetaObject});
}

TEST_F(FormHostTest, ApplicationFormsGetUniqueNamesAndAFreedFormIsNotFound) {
  auto first = std::make_unique<NamedForm>();
  auto second = std::make_unique<NamedForm>();
  auto third = std::make_unique<NamedForm>();
  auto unnamed = std::make_unique<UnnamedForm>();
  // The first form keeps fmNamed and the next two become fmNamed_1 and fmNamed_2. The lookups
  // below ignore letter case, and an empty name finds nothing.
  for (QWidget* form : std::vector<QWidget*>{first.get(), second.get(), third.get(), unnamed.get()})
    AdoptApplicationForm(form);

  struct Case {
    const char* name;
    QWidget* form;
  };
  const Case cases[] = {
      {"fmNamed", first.get()},       {"fmNamed_1", second.get()}, {"FMNAMED_2", third.get()},
      {"UnnamedForm", unnamed.get()}, {"fmNamed_3", nullptr},      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(FindApplicationForm(c.name), c.form) << c.name;

  // A freed form gives its name back. The next one adopted is fmNamed again, while the second
  // keeps fmNamed_1 and is not renumbered.
  first.reset();
  EXPECT_EQ(FindApplicationForm("fmNamed"), nullptr);
  auto again = std::make_unique<NamedForm>();
  AdoptApplicationForm(again.get());
  EXPECT_EQ(again->objectName(), "fmNamed");
  EXPECT_EQ(FindApplicationForm("fmNamed_1"), second.get());
}

TEST_F(FormHostTest, MdiAreaHookKeepsOneChildWindowPerForm) {
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  SetMdiChildHook(MdiAreaHook(&area));

  // A bare pointer, because the child window takes the form over and frees it on closing; alive
  // shows when that has happened.
  auto* form = new NamedForm;
  QPointer<QWidget> alive(form);
  ShowMdiChild(form);
  // The repeat must bring the existing child window forward and not wrap the form a second time.
  ShowMdiChild(form);
  ASSERT_EQ(area.subWindowList().size(), 1);
  QMdiSubWindow* child = area.subWindowList().first();
  EXPECT_EQ(child->widget(), form);
  EXPECT_TRUE(child->isMaximized());
  EXPECT_EQ(area.activeSubWindow(), child);
  EXPECT_TRUE(form->isVisible());

  auto* other = new UnnamedForm;
  ShowMdiChild(other);
  EXPECT_EQ(area.subWindowList().size(), 2);
  EXPECT_EQ(area.activeSubWindow()->widget(), other);

  // Closing closes the child window too, and frees both.
  CloseFormWindow(form);
  // Deferred deletes wait for an event loop, and none runs here, so they are flushed before the
  // checks.
  ProcessDeferredDeletes();
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(area.subWindowList().size(), 1);

  // A form freed on its own takes its child window along.
  delete other;
  ProcessDeferredDeletes();
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(FormHostTest, WithoutAnMdiHookFormsShowMaximisedOnTheirOwn) {
  // This form lives on the stack, so closing may hide it but must not delete it.
  NamedForm form;
  ShowMdiChild(&form);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.isMaximized());
  CloseFormWindow(&form);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(FormHostTest, ModalRunsEndWhenTheFormCloses) {
  QDialog dialog;
  QTimer::singleShot(0, &dialog, &QDialog::accept);
  ShowModal(&dialog);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());

  NamedForm form;
  QTimer::singleShot(0, &form, &QWidget::close);
  ShowModal(&form);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);

  // Deleting the form during its run has to end the run too, and ShowModal must not touch the form
  // afterwards.
  auto* freed = new NamedForm;
  QTimer::singleShot(0, freed, [freed] { delete freed; });
  ShowModal(freed);

  std::vector<QWidget*> shown;
  // With a hook no loop is run. No timer is queued to close the form this time, so a real run
  // would hang.
  SetModalHook([&](TForm* f) { shown.push_back(f); });
  ShowModal(&form);
  EXPECT_EQ(shown, std::vector<QWidget*>{&form});
}

TEST_F(FormHostTest, InterfacesAreFoundWhateverTheFormDerivesFrom) {
  TwoInterfaceForm twoBases;
  NamedForm none;
  EXPECT_EQ(InterfaceOf(nullptr), nullptr);
  EXPECT_EQ(InterfaceOf(&none), nullptr);
  EXPECT_FALSE(ObjectSupports<ICRMApplink>(&none));

  InterfacePtr<IFunctionRequest> request = ObjectSupports<IFunctionRequest>(&twoBases);
  ASSERT_TRUE(request);
  std::int32_t value = 0;
  EXPECT_EQ(request->Request("", "", value), 7);
  // The two interface bases lie at different addresses inside the form, so the pointer must be the
  // one for ICRMApplink and not just some pointer to the object.
  EXPECT_EQ(ObjectSupports<ICRMApplink>(&twoBases).get(), static_cast<ICRMApplink*>(&twoBases));
  EXPECT_FALSE(ObjectSupports<IExecuteObject>(&twoBases));
}

}  // namespace

#include "tst_formhost.moc"

// A modal form the user minimises is still open: its run goes on until the form itself closes, so
// what it holds is not thrown away with it.
TEST_F(FormHostTest, AMinimisedModalFormStaysOpen) {
  NamedForm form;
  form.resize(200, 100);
  bool stillRunning = false;
  // The inner timer fires on a later turn of the same loop. If minimising ended the run, ShowModal
  // would return before that and stillRunning would stay false.
  QTimer::singleShot(0, &form, [&] {
    form.showMinimized();
    QTimer::singleShot(0, &form, [&] {
      stillRunning = true;
      form.close();
    });
  });
  ShowModal(&form);
  EXPECT_TRUE(stillRunning);
  EXPECT_FALSE(form.isVisible());
}
