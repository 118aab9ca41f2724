#include "platform/picture/picturescale.h"

#include <gtest/gtest.h>

using vardomel::PictureRectangle;

namespace {

struct ScaleCase
{
    int Scale;
    QSize Picture;
    QRect Expected;
};

// The scroll box is 214 by 114, so the room is 200 by 100.
TEST(PictureRectangle, PlacesEachScale)
{
    const QSize box(214, 114);
    const ScaleCase cases[] = {
        {0, {40, 20}, {60, 30, 80, 40}},   // 200%, centred
        {1, {40, 20}, {80, 40, 40, 20}},   // 100%
        {2, {40, 20}, {90, 45, 20, 10}},   // 50%
        {3, {41, 21}, {95, 47, 10, 5}},    // 25%, fractions cut off
        {0, {150, 80}, {0, 0, 300, 160}},  // larger than the room: at the start
        {4, {400, 100}, {0, 25, 200, 50}}, // Prop. shrinks a wide picture to the width
        {4, {50, 100}, {75, 0, 50, 100}},  // and a tall one to the height
        {4, {20, 10}, {0, 0, 200, 100}},   // a small picture is enlarged to fit
        {4, {0, 0}, {100, 50, 0, 0}},      // no picture: nothing to show
        {9, {20, 10}, {0, 0, 200, 100}},   // an index out of range counts as Prop.
    };
    for (const ScaleCase& c : cases) {
        EXPECT_EQ(PictureRectangle(c.Scale, c.Picture, box), c.Expected)
            << "scale " << c.Scale << " picture " << c.Picture.width() << "x" << c.Picture.height();
    }
}

TEST(PictureRectangle, BoxSmallerThanItsMarginGivesNoPicture)
{
    EXPECT_EQ(PictureRectangle(4, {40, 20}, {10, 10}).size(), QSize(0, 0));
}

} // namespace
