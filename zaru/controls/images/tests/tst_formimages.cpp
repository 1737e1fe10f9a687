/*
 * Checks that the shared lists really hold their pictures: loaded, of the right size and different
 * from one another.
 */
#include "zaru/controls/images/formimages.h"
#include "zaru/controls/images/imageindex.h"

#include "tests/support/testapplication.h"

#include <gtest/gtest.h>

#include <set>

TEST(FormImages, SixtyRealPicturesAtSixteenAndTwentyFourPixelsAndNoneAtThirtyTwo) {
  tarvix::test::testApplication();
  // Both calls must give the same form, or callers would not share their lists.
  ASSERT_EQ(GetImagesForm(), GetImagesForm());
  for (TImageList* list : {GetImages16(), GetImages24()}) {
    ASSERT_EQ(list->Count(), ImageCount);
    std::set<std::size_t> distinct;
    for (int i = 0; i < list->Count(); ++i) {
      const QPixmap image = list->GetBitmap(i);
      ASSERT_FALSE(image.isNull()) << ImageNames[i];
      EXPECT_EQ(image.size(), QSize(list->Width(), list->Height())) << ImageNames[i];
      const QImage bits = image.toImage();
      // Hashes the pixels, not the file. Two equal pictures give one hash, which leaves the set
      // smaller than ImageCount.
      distinct.insert(qHash(QByteArray(reinterpret_cast<const char*>(bits.constBits()), bits.sizeInBytes())));
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(ImageCount)) << "every picture is a different one";
  }
  EXPECT_EQ(GetImages32()->Count(), 0);
  EXPECT_TRUE(GetImages16()->GetBitmap(ImageCount).isNull());
  EXPECT_FALSE(GetImages24()->GetIcon(iiMessage).isNull());
}
