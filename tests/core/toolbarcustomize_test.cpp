// The customize dialog's lists: what can be added, what the toolbar shows, the moves.
#include "controls/toolbarcustomize.h"

#include <gtest/gtest.h>

namespace {

// The toolbar resource: eleven entries over nine buttons.
const std::vector<unsigned> kResource = {40004, 40005, 40020, 40018, 0, 40021, 0, 40019, 40006, 40011, 40014};

TEST(ToolbarCustomize, FullToolbarLeavesOnlyTheSeparatorToAdd)
{
    CToolbarCustomizeModel model(kResource, kResource);
    EXPECT_EQ(model.Available(), std::vector<unsigned>{0});
    EXPECT_EQ(model.Current(), kResource);
}

TEST(ToolbarCustomize, RemovedButtonsComeBackInResourceOrderAndSeparatorsVanish)
{
    CToolbarCustomizeModel model(kResource, kResource);
    ASSERT_TRUE(model.Remove(10));  // About
    ASSERT_TRUE(model.Remove(4));   // the first separator
    ASSERT_TRUE(model.Remove(0));   // Check
    EXPECT_EQ(model.Available(), (std::vector<unsigned>{0, 40004, 40014}));
    EXPECT_EQ(model.Current(), (std::vector<unsigned>{40005, 40020, 40018, 40021, 0, 40019, 40006, 40011}));

    // Adding before the selected entry; a separator can be added again and again.
    EXPECT_EQ(model.Add(2, 1), 1);  // About before Add
    EXPECT_EQ(model.Add(0, -1), 9);
    EXPECT_EQ(model.Add(0, 100), 10);
    EXPECT_EQ(model.Available(), (std::vector<unsigned>{0, 40004}));
    EXPECT_EQ(model.Current(),
              (std::vector<unsigned>{40005, 40014, 40020, 40018, 40021, 0, 40019, 40006, 40011, 0, 0}));
}

TEST(ToolbarCustomize, MovesStopAtTheEnds)
{
    CToolbarCustomizeModel model(kResource, {40004, 0, 40014});
    EXPECT_FALSE(model.CanMoveUp(0));
    EXPECT_EQ(model.MoveUp(0), -1);
    EXPECT_FALSE(model.CanMoveDown(2));
    EXPECT_EQ(model.MoveDown(2), -1);
    EXPECT_EQ(model.MoveDown(0), 1);
    EXPECT_EQ(model.MoveUp(2), 1);
    EXPECT_EQ(model.Current(), (std::vector<unsigned>{0, 40014, 40004}));
    // Nothing selected, or past the end.
    for (int bad : {-1, 3, 99}) {
        EXPECT_FALSE(model.CanRemove(bad)) << bad;
        EXPECT_FALSE(model.Remove(bad)) << bad;
        EXPECT_FALSE(model.CanMoveUp(bad)) << bad;
        EXPECT_FALSE(model.CanMoveDown(bad)) << bad;
    }
    EXPECT_FALSE(model.CanAdd(-1));
    EXPECT_EQ(model.Add(model.Available().size(), 0), -1);
}

TEST(ToolbarCustomize, DamagedLayoutsLoseUnknownAndDoubledButtons)
{
    EXPECT_EQ(NormalizeToolbarLayout(kResource, {40014, 12345, 40014, 0, 0, 40004, 0xFFFFFFFFu}),
              (std::vector<unsigned>{40014, 0, 0, 40004}));
    CToolbarCustomizeModel model(kResource, {40004});
    model.Reset({40011, 40011, 7});
    EXPECT_EQ(model.Current(), std::vector<unsigned>{40011});
    EXPECT_EQ(model.Available().size(), 9u);  // the separator and eight buttons
}

} // namespace
