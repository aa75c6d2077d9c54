/*
 * Checks the grid lookup: pairs found in the table give their own columns, rows and additive flag,
 * while kinds or textures beyond it fall back to one additive cell.
 */
#include <gtest/gtest.h>

#include "ombrix/engine/assets/VardelAtlasGrid.h"

TEST(VardelAtlasGridTest, KindsAndTexturesOutsideTheTableAreOneAdditiveCell) {
    EXPECT_EQ(4u, ombrix::VardelAtlasGridFor(0, 1).columns);
    EXPECT_EQ(4u, ombrix::VardelAtlasGridFor(2, 1).rows);
    EXPECT_EQ(0, ombrix::VardelAtlasGridFor(3, 4).additive);
    for (auto [kind, texture] : {std::pair{4u, 0u}, std::pair{0u, 5u}, std::pair{99u, 99u}}) {
        const ombrix::VardelAtlasGrid g = ombrix::VardelAtlasGridFor(kind, texture);
        EXPECT_EQ(1u, g.columns);
        EXPECT_EQ(1u, g.rows);
        EXPECT_EQ(1, g.additive);
    }
}
