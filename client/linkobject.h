#pragma once

// The base of the shell's link functions ("外部浏览器", "导航窗"): reference-counted objects whose
// Execute does nothing; their work is all in ApplinkInit.

#include "zaru/core/interfaces/servicesinterface.h"

#include <QObject>

#include <atomic>

class TCountedLinkObject : public QObject, public IExecuteObject {
    Q_OBJECT

public:
    using QObject::QObject;
    HRESULT QueryInterface(const TGUID& iid, void** obj) noexcept override;
    std::int32_t _AddRef() noexcept override { return ++FRefs; }
    std::int32_t _Release() noexcept override;
    void Execute() override { }

private:
    std::atomic<std::int32_t> FRefs {0};
};
