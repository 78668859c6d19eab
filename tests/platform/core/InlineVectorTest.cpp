/*
 * Fills an InlineVector that holds four elements inside to below and beyond that number, and
 * compares its contents through Items with a std::vector, so that order, copies and assignment
 * must come out the same either way.
 */
#include "platform/core/InlineVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::InlineVector;

std::vector<int> Items(const InlineVector<int, 4>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(InlineVector, KeepsItsElementsInOrderBelowAndBeyondWhatItHoldsInside) {
    InlineVector<int, 4> v;
    EXPECT_TRUE(v.empty());
    // The fifth push goes past the inner four; front is checked every time, so elements lost in
    // that step show at once.
    for (int i = 0; i < 10; ++i) {
        v.push_back(i * i);
        ASSERT_EQ(v.size(), size_t(i + 1));
        EXPECT_EQ(v.back(), i * i);
        EXPECT_EQ(v.front(), 0);
    }
    EXPECT_EQ(Items(v), (std::vector<int>{0, 1, 4, 9, 16, 25, 36, 49, 64, 81}));
    v.clear();
    EXPECT_TRUE(v.empty());
    v.push_back(7);
    EXPECT_EQ(Items(v), std::vector<int>{7});
}

TEST(InlineVector, ACopyIsItsOwnListWhetherShortOrLong) {
    InlineVector<int, 4> shortOne{1, 2, 3};
    InlineVector<int, 4> longOne{1, 2, 3, 4, 5, 6};
    InlineVector<int, 4> a = shortOne, b = longOne;
    shortOne[0] = 9;
    longOne[0] = 9;
    longOne.push_back(7);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Seven elements replace three, then one replaces seven: assignment has to cross the inner
    // limit both ways.
    a = longOne;
    EXPECT_EQ(Items(a), (std::vector<int>{9, 2, 3, 4, 5, 6, 7}));
    a = InlineVector<int, 4>{5};
    EXPECT_EQ(Items(a), std::vector<int>{5});
}

TEST(InlineVector, AssignReplacesWhatWasThere) {
    InlineVector<int, 4> v{1, 2, 3, 4, 5};
    const int more[] = {8, 9};
    v.assign(more, more + 2);
    EXPECT_EQ(Items(v), (std::vector<int>{8, 9}));
}

}  // namespace
