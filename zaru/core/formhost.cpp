#include "zaru/core/formhost.h"

#include "platform/text/textcompare.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

TObjectFactory& objectFactory() {
  static TObjectFactory factory;
  return factory;
}

TMdiChildHook& mdiChildHook() {
  static TMdiChildHook hook;
  return hook;
}

TModalHook& modalHook() {
  static TModalHook hook;
  return hook;
}

std::vector<QPointer<QWidget>>& applicationForms() {
  static std::vector<QPointer<QWidget>> forms;
  std::erase_if(forms, [](const QPointer<QWidget>& form) { return form.isNull(); });
  return forms;
}

std::string className(TClass cls) { return cls ? cls->className() : "(none)"; }

// Ends a modal loop when its form hides or goes.
class ModalWatch : public QObject {
 public:
  ModalWatch(QWidget* form, QEventLoop& loop) : loop_(loop) {
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  }

  // A form hidden by the program has closed; one the window system hides (minimised) is still open.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous()) loop_.quit();
    return false;
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

TObjectFactory SetObjectFactory(TObjectFactory factory) { return std::exchange(objectFactory(), std::move(factory)); }

TObject* CreateObjectOf(TClass cls) {
  TObject* obj = nullptr;
  if (const TObjectFactory& factory = objectFactory())
    obj = factory(cls);
  else if (cls)
    obj = cls->newInstance();
  if (!obj) throw EFormHostError("无法创建类 " + className(cls) + " 的对象");
  return obj;
}

TForm* CreateFormOf(TClass cls) {
  TObject* obj = CreateObjectOf(cls);
  if (auto* form = qobject_cast<QWidget*>(obj)) return form;
  delete obj;
  throw EFormHostError("类 " + className(cls) + " 不是窗体");
}

void AdoptApplicationForm(TForm* form) {
  const std::string wanted =
      form->objectName().isEmpty() ? std::string(form->metaObject()->className()) : form->objectName().toStdString();
  std::string name = wanted;
  for (int n = 1; FindApplicationForm(name); ++n) name = wanted + "_" + std::to_string(n);
  form->setObjectName(QString::fromStdString(name));
  applicationForms().emplace_back(form);
}

TForm* FindApplicationForm(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const QPointer<QWidget>& form : applicationForms())
    if (tarvix::text::sameText(form->objectName().toStdString(), name)) return form;
  return nullptr;
}

TMdiChildHook SetMdiChildHook(TMdiChildHook hook) { return std::exchange(mdiChildHook(), std::move(hook)); }

void ShowMdiChild(TForm* form) {
  if (const TMdiChildHook& hook = mdiChildHook()) return hook(form);
  form->showMaximized();
  form->raise();
  form->activateWindow();
}

TMdiChildHook MdiAreaHook(QMdiArea* area) {
  return [area = QPointer<QMdiArea>(area)](TForm* form) {
    if (!area) return;
    auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!child || child->mdiArea() != area) {
      child = area->addSubWindow(form);
      // A form freed on its own must not leave an empty child window behind.
      QObject::connect(form, &QObject::destroyed, child, &QObject::deleteLater);
    }
    form->show();
    child->showMaximized();
    area->setActiveSubWindow(child);
    child->raise();
  };
}

TModalHook SetModalHook(TModalHook hook) { return std::exchange(modalHook(), std::move(hook)); }

void ShowModal(TForm* form) {
  if (const TModalHook& hook = modalHook()) return hook(form);
  if (auto* dialog = qobject_cast<QDialog*>(form)) {
    dialog->exec();
    return;
  }
  QPointer<QWidget> alive(form);
  QEventLoop loop;
  ModalWatch watch(form, loop);
  form->setWindowModality(Qt::ApplicationModal);
  form->show();
  // A form that closed while showing has already ended its modal run.
  if (alive && alive->isVisible()) loop.exec();
}

void CloseFormWindow(TForm* form) {
  if (auto* child = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
    child->close();
  else
    form->close();
}
