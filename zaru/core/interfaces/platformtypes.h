#pragma once

// The platform classes the interfaces pass around, named once. Interface headers use only these
// names, so pointing one at another class is an edit here and nowhere else. Everything is a
// forward declaration: an interface header never pulls in widgets or the dataset engine.

#include "platform/text/datetime.h"

class QObject;
class QWidget;
class QTabWidget;
class QTreeWidgetItem;
struct QMetaObject;

namespace tarvix::dataset {
class ClientDataSet;
}  // namespace tarvix::dataset

namespace tarvix::text {
class ByteStream;
class StringList;
}  // namespace tarvix::text

// The platform's dataset and client dataset are one class here: every dataset the system
// handles is an in-memory client dataset.
using TDataSet = tarvix::dataset::ClientDataSet;
using TClientDataSet = tarvix::dataset::ClientDataSet;

// A memory stream: bytes with a position, which the blob and file-base operations rewind and fill.
using TStream = tarvix::text::ByteStream;
using TStringList = tarvix::text::StringList;

// Anything handed over as a sender, plug-in or observer; components are objects with an owner
// that frees them.
using TObject = QObject;
using TComponent = QObject;

// Forms and the controls on them. A tab sheet is a page of the host page control.
using TForm = QWidget;
using TControl = QWidget;
using TTabSheet = QWidget;
using TPageControl = QTabWidget;
using TTreeNode = QTreeWidgetItem;

// A class reference: registries keep one and make instances of it later.
using TClass = const QMetaObject*;
using TComponentClass = const QMetaObject*;

using TDateTime = tarvix::text::DateTime;
