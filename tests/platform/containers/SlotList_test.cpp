#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/containers/SlotList.h"

namespace {

// An item listed in two lists at once, with a place in each.
struct Item {
    int id;
    std::size_t inA = 99, inB = 99;
};
using ListA = plat::SlotList<Item, &Item::inA>;
using ListB = plat::SlotList<Item, &Item::inB>;

struct Items {
    explicit Items(int n) {
        for (int k = 0; k < n; ++k) all.push_back(std::make_unique<Item>(Item{k}));
    }
    Item* operator[](int k) const { return all[std::size_t(k)].get(); }
    std::vector<std::unique_ptr<Item>> all;
};

// The slots by id, -1 for an empty one; and whether each item's place names its own slot.
std::vector<int> Ids(const ListA& list) {
    std::vector<int> out;
    for (const Item* i : list) out.push_back(i ? i->id : -1);
    return out;
}
bool PlacesHold(const ListA& list) {
    for (std::size_t at = 0; at < list.SlotCount(); ++at)
        if (list[at] && (list[at]->inA != at || !list.Holds(list[at]))) return false;
    return true;
}

}  // namespace

TEST(SlotList, AVacatedSlotStaysEmptyUntilClosedUpAndTheOthersKeepTheirPlaces) {
    Items it(5);
    ListA list;
    for (int k = 0; k < 5; ++k) list.Append(it[k]);
    EXPECT_EQ(it[3]->inA, 3u);

    EXPECT_TRUE(list.Vacate(it[1]));
    EXPECT_TRUE(list.Vacate(it[3]));
    EXPECT_EQ(Ids(list), (std::vector<int>{0, -1, 2, -1, 4}));
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Vacancies(), 2u);
    EXPECT_EQ(it[4]->inA, 4u) << "nothing moves before the list closes up";
    EXPECT_EQ(list.Filled(1), it[2]);
    EXPECT_EQ(list.Filled(2), it[4]);
    EXPECT_TRUE(PlacesHold(list));
    EXPECT_FALSE(list.Holds(it[1]));

    list.CloseUp();
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(list.Filled(2), it[4]);
    EXPECT_EQ(list.Vacancies(), 0u);
    EXPECT_TRUE(PlacesHold(list)) << "every item that moved knows its new place";
}

// After a close-up, an item that moved is taken out of its new slot, and only it.
TEST(SlotList, AnItemThatMovedIsTakenFromItsNewPlace) {
    Items it(6);
    ListA list;
    for (int k = 0; k < 6; ++k) list.Append(it[k]);
    list.Vacate(it[0]);
    list.Vacate(it[2]);
    list.CloseUp();
    for (int k : {5, 3, 1, 4}) {
        EXPECT_TRUE(list.Remove(it[k])) << k;
        EXPECT_FALSE(list.Holds(it[k])) << k;
        EXPECT_TRUE(PlacesHold(list)) << k;
    }
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.SlotCount(), 0u);
}

// What is not in the list, or no longer, is refused and changes nothing: an item of another
// list whose place happens to name a filled slot here, and an item vacated twice.
TEST(SlotList, VacatingWhatIsNotListedChangesNothing) {
    Items it(4);
    ListA list;
    ListA other;
    list.Append(it[0]);
    list.Append(it[1]);
    other.Append(it[2]);  // place 0, as it[0]'s
    EXPECT_FALSE(list.Vacate(it[2]));
    EXPECT_FALSE(list.Vacate(it[3]));
    EXPECT_TRUE(list.Vacate(it[0]));
    EXPECT_FALSE(list.Vacate(it[0]));
    EXPECT_EQ(list.Vacancies(), 1u);
    EXPECT_EQ(Ids(list), (std::vector<int>{-1, 1}));
    EXPECT_EQ(Ids(other), (std::vector<int>{2}));
}

// Empty slots at the end go at once, so a list taken apart from its end never holds one; the
// first filled slot is known without a walk over the empty ones before it.
TEST(SlotList, TheEndClosesUpAtOnceAndTheFirstFilledIsKnown) {
    Items it(6);
    ListA list;
    for (int k = 0; k < 6; ++k) list.Append(it[k]);
    list.Vacate(it[3]);
    EXPECT_EQ(list.SlotCount(), 6u);
    list.Vacate(it[5]);
    list.Vacate(it[4]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2})) << "the empty slots before the last filled went too";
    EXPECT_EQ(list.Vacancies(), 0u);

    EXPECT_EQ(list.FirstFilled(), 0u);
    list.Vacate(it[1]);
    EXPECT_EQ(list.FirstFilled(), 0u);
    list.Vacate(it[0]);
    EXPECT_EQ(list.FirstFilled(), 2u);
    list.Append(it[3]);
    list.Vacate(it[2]);
    EXPECT_EQ(list.FirstFilled(), 3u);
    EXPECT_EQ(list[list.FirstFilled()], it[3]);
    list.Vacate(it[3]);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.SlotCount(), 0u);
    EXPECT_EQ(list.FirstFilled(), 0u);
    list.Append(it[4]);
    EXPECT_EQ(list.FirstFilled(), 0u);
    EXPECT_EQ(it[4]->inA, 0u);
}

// An item in two lists: each list moves only its own place.
TEST(SlotList, EachListKeepsItsOwnPlaceOfAnItem) {
    Items it(4);
    ListA a;
    ListB b;
    for (int k : {0, 1, 2, 3}) a.Append(it[k]);
    for (int k : {3, 2, 1, 0}) b.Append(it[k]);
    a.Remove(it[0]);
    b.Remove(it[3]);
    EXPECT_EQ(it[1]->inA, 0u);
    EXPECT_EQ(it[1]->inB, 1u);
    EXPECT_EQ(it[2]->inA, 1u);
    EXPECT_EQ(it[2]->inB, 0u);
    EXPECT_TRUE(b.Holds(it[0]));
    EXPECT_FALSE(a.Holds(it[0]));
}

// Items taken out in many orders, closed up now and then, leave what erasing them one by one
// from a plain list leaves, in the same order.
TEST(SlotList, RemovalsInAnyOrderLeaveWhatErasingEachLeaves) {
    const int n = 12;
    const struct {
        const char* name;
        std::vector<int> removed;
        std::size_t closeEvery;  // close up after so many removals; 0: only at the end
    } cases[] = {
        {"first first", {0, 1, 2, 3, 4, 5, 6}, 0},
        {"last first", {11, 10, 9, 8, 7}, 0},
        {"from the middle out", {6, 5, 7, 4, 8, 3, 9}, 0},
        {"every other", {1, 3, 5, 7, 9, 11}, 2},
        {"all, closing up after each", {4, 0, 11, 6, 2, 9, 1, 10, 3, 8, 5, 7}, 1},
        {"all, in threes", {4, 0, 11, 6, 2, 9, 1, 10, 3, 8, 5, 7}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Items it(n);
        ListA list;
        std::vector<int> model;
        for (int k = 0; k < n; ++k) {
            list.Append(it[k]);
            model.push_back(k);
        }
        std::size_t done = 0;
        for (int k : c.removed) {
            ASSERT_TRUE(list.Vacate(it[k])) << k;
            model.erase(std::find(model.begin(), model.end(), k));
            if (c.closeEvery && ++done % c.closeEvery == 0) list.CloseUp();
            ASSERT_TRUE(PlacesHold(list)) << k;
            ASSERT_EQ(list.Count(), model.size());
            ASSERT_EQ(list.FirstFilled(), model.empty() ? list.SlotCount() : it[model.front()]->inA);
        }
        list.CloseUp();
        EXPECT_EQ(Ids(list), model);
        EXPECT_TRUE(PlacesHold(list));
    }
}

TEST(SlotList, AppendingAfterRemovalsGoesToTheEnd) {
    Items it(5);
    ListA list;
    for (int k : {0, 1, 2}) list.Append(it[k]);
    list.Vacate(it[1]);
    list.Append(it[3]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, -1, 2, 3}));
    list.CloseUp();
    list.Append(it[4]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_TRUE(PlacesHold(list));
    list.Clear();
    EXPECT_TRUE(list.Empty());
    EXPECT_FALSE(list.Holds(it[0]));
}
