/*
 * Checks that COwningVector destroys what it holds and hands out plain pointers for reading.
 * Elements go in as unique_ptr, and Counted::alive, shared by both tests, shows at which step an
 * object really dies. Each test has to bring that count back to 0, or the next one would start
 * wrong.
 */
#include "Foundation/OwningVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Counts the living instances.
struct Counted
{
    explicit Counted(int value) : value(value) { ++alive; }
    ~Counted() { --alive; }
    // A copy made by the implicit constructor would not raise alive but would still lower it when
    // destroyed.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

    int value;
    static inline int alive = 0;
};

TEST(OwningVectorTest, OwnsWhatItHoldsAndGivesBackWhatIsReleased)
{
    {
        COwningVector<Counted> vector;
        Counted* first = vector.push_back(std::make_unique<Counted>(1));
        Counted* second = vector.push_back(std::make_unique<Counted>(2));
        // A null takes a slot without an object, so four elements go with three living instances.
        vector.push_back(nullptr);
        vector.push_back(std::make_unique<Counted>(3));
        EXPECT_EQ(Counted::alive, 3);
        EXPECT_EQ(vector.size(), 4u);
        EXPECT_EQ(vector.front(), first);
        EXPECT_EQ(vector[1], second);
        EXPECT_EQ(vector[2], nullptr);
        EXPECT_EQ(vector.back()->value, 3);

        // Release hands ownership to the caller and closes the gap: nothing dies, and the first,
        // the null and the third element remain.
        std::unique_ptr<Counted> taken = vector.Release(second);
        EXPECT_EQ(taken.get(), second);
        EXPECT_EQ(Counted::alive, 3);
        EXPECT_EQ(vector.Pointers(), (std::vector<Counted*>{first, nullptr, vector.back()}));
        EXPECT_EQ(vector.Release(second), nullptr) << "no longer held";
        taken.reset();
        EXPECT_EQ(Counted::alive, 2);

        // EraseAt destroys the element itself, so alive falls from 2 to 1, and the null and the
        // third stay.
        vector.EraseAt(0);
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(vector.size(), 2u);
    }
    EXPECT_EQ(Counted::alive, 0) << "the rest goes with the vector";
}

TEST(OwningVectorTest, ReadsAsARangeOfPlainPointers)
{
    COwningVector<Counted> vector;
    for (int value : {5, 3, 8})
        vector.push_back(std::make_unique<Counted>(value));
    int sum = 0;
    for (const Counted* element : vector)
        sum += element->value;
    EXPECT_EQ(sum, 16);
    const auto found =
        std::find_if(vector.begin(), vector.end(), [](const Counted* c) { return c->value == 3; });
    ASSERT_NE(found, vector.end());
    EXPECT_EQ(found - vector.begin(), 1);
    EXPECT_EQ((*found)->value, 3);
    EXPECT_EQ(vector.end() - vector.begin(), 3);

    COwningVector<Counted> moved = std::move(vector);
    EXPECT_EQ(moved.size(), 3u);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    // Both vectors are still in scope here, so the moved-from one holds nothing either.
    EXPECT_EQ(Counted::alive, 0);
}
} // namespace
