/*
 * Checks PointerList, a list of void pointers read by int16_t index. It covers insertion at either
 * end, bounds on At and RemoveAt, order after removal, Clear leaving stored values alone, and
 * construction in caller storage. Each fixture test gets a fresh list from Create and ends it with
 * Destroy.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/Create.h"
#include "firmware/PointerList.h"

namespace {

// Only their addresses are used, as four distinct non-null values.
int a = 1, b = 2, c = 3, d = 4;

// The values of the list, read by index up to Count.
std::vector<void*> Values(const PointerList& list) {
    std::vector<void*> values;
    for (int16_t i = 0; i < list.Count(); ++i) values.push_back(list.At(i));
    return values;
}

class PointerListTest : public ::testing::Test {
protected:
    void SetUp() override { list_ = Create<PointerList>(); }
    void TearDown() override { Destroy(list_); }
    PointerList* list_ = nullptr;
};

TEST_F(PointerListTest, NewListIsEmpty) {
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->Count(), 0);
    EXPECT_EQ(list_->At(0), nullptr);
    EXPECT_FALSE(list_->RemoveAt(0));
}

TEST_F(PointerListTest, PushBackAndPushFrontOrder) {
    EXPECT_TRUE(list_->PushBack(&a));
    EXPECT_TRUE(list_->PushBack(&b));
    EXPECT_TRUE(list_->PushFront(&c));
    EXPECT_EQ(list_->Count(), 3);
    EXPECT_EQ(Values(*list_), (std::vector<void*>{&c, &a, &b}));
    // Indices from the count upward, and negative ones down to INT16_MIN, read as null and remove
    // nothing, leaving Count at 3.
    const int16_t outside[] = {3, 100, -1, INT16_MIN};
    for (int16_t index : outside) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list_->At(index), nullptr);
        EXPECT_FALSE(list_->RemoveAt(index));
    }
    EXPECT_EQ(list_->Count(), 3);
}

TEST_F(PointerListTest, AppendingWhileWalkingByIndexVisitsNewElements) {
    list_->PushBack(&a);
    std::vector<void*> visited;
    // Count is read again on each pass, so elements pushed during the walk are visited: a brings
    // in b, and b brings in c.
    for (int16_t i = 0; i < list_->Count(); ++i) {
        void* value = list_->At(i);
        visited.push_back(value);
        if (value == &a) list_->PushBack(&b);
        if (value == &b) list_->PushBack(&c);
    }
    EXPECT_EQ(visited, (std::vector<void*>{&a, &b, &c}));
}

struct RemoveCase {
    int16_t index;
    std::vector<void*> left;
};

TEST_F(PointerListTest, RemoveAtKeepsTheOrder) {
    const RemoveCase cases[] = {
        {0, {&b, &c}},
        {1, {&a, &c}},
        {2, {&a, &b}},
    };
    // Each case starts again from a, b, c, so index 0 removes the front, 1 the middle and 2 the
    // back.
    for (const RemoveCase& r : cases) {
        SCOPED_TRACE(r.index);
        list_->Clear();
        list_->PushBack(&a);
        list_->PushBack(&b);
        list_->PushBack(&c);
        EXPECT_TRUE(list_->RemoveAt(r.index));
        EXPECT_EQ(list_->Count(), 2);
        EXPECT_EQ(Values(*list_), r.left);
        // The links stay whole at both ends after the removal.
        EXPECT_TRUE(list_->PushFront(&d));
        EXPECT_TRUE(list_->PushBack(&d));
        std::vector<void*> expected = {&d};
        expected.insert(expected.end(), r.left.begin(), r.left.end());
        expected.push_back(&d);
        EXPECT_EQ(Values(*list_), expected);
    }
}

TEST_F(PointerListTest, ClearFreesNodesNotValues) {
    int* first = new int(11);
    int* second = new int(22);
    list_->PushBack(first);
    list_->PushBack(second);
    list_->Clear();
    EXPECT_EQ(list_->Count(), 0);
    EXPECT_EQ(list_->At(0), nullptr);
    // The values are still readable after Clear, so it releases only the nodes, and the caller
    // deletes the values.
    EXPECT_EQ(*first + *second, 33);
    delete first;
    delete second;
    EXPECT_TRUE(list_->PushBack(&a));
    EXPECT_EQ(Values(*list_), (std::vector<void*>{&a}));
}

TEST(PointerListCreation, InExistingStorage) {
    alignas(PointerList) unsigned char storage[sizeof(PointerList)];
    PointerList* list = CreateIn<PointerList>(storage);
    ASSERT_EQ(static_cast<void*>(list), static_cast<void*>(storage));
    EXPECT_TRUE(list->PushBack(&a));
    EXPECT_TRUE(list->PushFront(&b));
    EXPECT_EQ(Values(*list), (std::vector<void*>{&b, &a}));
    // A list made with CreateIn in local storage is ended with Dispose instead of Destroy.
    Dispose(list);
}

} // namespace
