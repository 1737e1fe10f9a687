#pragma once

// The image lists every toolbar and alert window shares: one form, made on first use with the
// application as owner, holding pictures of 16, 24 and 32 pixels.

#include "zaru/core/zaru_global.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <vector>

// Pictures of one size, addressed by index.
class ZARU_EXPORT TImageList {
 public:
  TImageList(int Width, int Height) : FWidth(Width), FHeight(Height) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  // A picture of another size is scaled to the list's. Answers its index.
  int Add(const QPixmap& Image);
  void Clear() { FImages.clear(); }
  // A null picture for an index outside the list.
  QPixmap GetBitmap(int Index) const;
  QIcon GetIcon(int Index) const;

 private:
  int FWidth;
  int FHeight;
  std::vector<QPixmap> FImages;
};

class ZARU_EXPORT TFormImages : public QObject {
  Q_OBJECT

 public:
  explicit TFormImages(QObject* Owner = nullptr);

  TImageList ImageList16{16, 16};
  TImageList ImageList24{24, 24};
  // Empty: nothing in the system asks for pictures of this size.
  TImageList ImageList32{32, 32};
};

ZARU_EXPORT TFormImages* GetImagesForm();
ZARU_EXPORT TImageList* GetImages16();
ZARU_EXPORT TImageList* GetImages24();
ZARU_EXPORT TImageList* GetImages32();
