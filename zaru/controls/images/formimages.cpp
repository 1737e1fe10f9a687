/*
 * Fills the shared picture lists from the application's resources and hands them out. The first
 * call of a getter builds the one form, which loads the 16 and 24 pixel pictures in the order of
 * ImageNames, so an index means the same picture in both lists.
 */
#include "zaru/controls/images/formimages.h"

#include "zaru/controls/images/imageindex.h"

#include <QCoreApplication>
#include <QPointer>

int TImageList::Add(const QPixmap& Image) {
  if (!Image.isNull() && (Image.width() != FWidth || Image.height() != FHeight))
    FImages.push_back(Image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  else
    FImages.push_back(Image);
  return Count() - 1;
}

QPixmap TImageList::GetBitmap(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return FImages[static_cast<std::size_t>(Index)];
}

QIcon TImageList::GetIcon(int Index) const {
  const QPixmap image = GetBitmap(Index);
  // A null picture gives a null icon, so callers can test isNull() on either.
  return image.isNull() ? QIcon() : QIcon(image);
}

TFormImages::TFormImages(QObject* Owner) : QObject(Owner) {
  setObjectName(QStringLiteral("FormImages"));
  for (const char* name : ImageNames) {
    ImageList16.Add(QPixmap(QStringLiteral(":/zaru/images/16/%1.png").arg(QLatin1String(name))));
    ImageList24.Add(QPixmap(QStringLiteral(":/zaru/images/24/%1.png").arg(QLatin1String(name))));
  }
}

TFormImages* GetImagesForm() {
  // Owned by the application; made again only if a test's application went away.
  static QPointer<TFormImages> form;
  if (!form) form = new TFormImages(QCoreApplication::instance());
  return form;
}

TImageList* GetImages16() { return &GetImagesForm()->ImageList16; }
TImageList* GetImages24() { return &GetImagesForm()->ImageList24; }
TImageList* GetImages32() { return &GetImagesForm()->ImageList32; }
