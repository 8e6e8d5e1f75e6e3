// Typed arrays of the container library.
#include <gtest/gtest.h>

#include <cstring>

#include "chartprogram/catalogue/cArray.h"
#include "chartprogram/catalogue/cMultitude.h"
#include "chartprogram/catalogue/cTable.h"
#include "platform/com/ComPtr.h"

using namespace orveld;
using namespace orveld::catalogue;

namespace {

// Adds one to the caller's counter when the last reference goes. The counter must outlive the
// object.
struct Counted : com::RefCounted {
    explicit Counted(int* deleted) : deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

// A table whose destruction is counted.
struct CountedTable : cTable {
    // The array deletes its elements through cTable pointers; the destructor is virtual, so this
    // counter is reached.
    explicit CountedTable(int* deleted) : deleted(deleted) {}
    ~CountedTable() override { ++*deleted; }
    int* deleted;
};

}  // namespace

TEST(cArray, TypeCodesElementSizesAndFill)
{
    struct Case {
        cArray* array;
        std::int32_t type;
        std::int32_t size;
    };
    cTextArray text;
    cByteArray bytes;
    cWordArray words;
    cUintArray uints;
    cTableArray tables;
    cMultitudeArray multitudes;
    cPointArray points;
    cWTextArray wide;
    cGUIDArray guids;
    cDoubleArray doubles;
    cIUnknownArray unknowns;
    cArrayArray arrays;
    cArray plain;
    const Case cases[] = {{&text, 0, 4},    {&bytes, 1, 1},       {&words, 2, 2},      {&uints, 3, 4},   {&tables, 4, sizeof(void*)},
                          {&multitudes, 5, sizeof(void*)}, {&points, 6, 8}, {&wide, 7, 4}, {&guids, 8, 16}, {&doubles, 9, 8},
                          {&unknowns, 10, sizeof(void*)}, {&arrays, 11, sizeof(void*)}, {&plain, 3, 4}};
    // The size is that of one slot. A text slot takes 4 bytes whatever the length of its text,
    // because the characters lie in a pool. The first capacity is 16 elements for every type,
    // whatever their size.
    for (const Case& c : cases) {
        EXPECT_EQ(c.array->Type(), c.type);
        EXPECT_EQ(c.array->ElementSize(), c.size) << c.type;
        EXPECT_EQ(c.array->Count(), 0u);
        EXPECT_EQ(c.array->Capacity(), 16) << c.type;
        // The caller owns the new array. An array made from a type code must report the same code.
        std::unique_ptr<cArray> made(NewArrayOfType(c.type));
        EXPECT_EQ(made->Type(), c.type);
    }
    // An unknown code gives an array of type 3, the type that a plain cArray has too.
    std::unique_ptr<cArray> other(NewArrayOfType(42));
    EXPECT_EQ(other->Type(), 3);
}

TEST(cArray, InsertBeyondTheEndFillsTheGap)
{
    cUintArray a;
    const std::uint32_t v = 9;
    // Insert answers with the new count: the value goes to position 3, and positions 0 to 2 are
    // filled with zero.
    EXPECT_EQ(a.Insert(&v, 3), 4);
    EXPECT_EQ(a.GetValue(3), 9u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetValue(i), 0u);
    // A negative position inserts nothing, and the answer is the unchanged count.
    EXPECT_EQ(a.Insert(&v, -1), 4);
    // Positions outside the array are ignored here. The owning arrays differ: for them -1 empties
    // the array.
    a.Delete(-1);
    a.Delete(4);
    EXPECT_EQ(a.Count(), 4u);
    a.Delete(0);
    EXPECT_EQ(a.Count(), 3u);
    EXPECT_EQ(a.At(3), nullptr);
    EXPECT_EQ(a.At(-1), nullptr);
    EXPECT_EQ(a.Set(&v, -2), 0);
    // The count is 3 at this point, so positions 3 and 4 become gap and the count grows to 6.
    EXPECT_EQ(a.Set(&v, 5), 6);   // beyond the count: inserted there

    // Text arrays fill the gap with empty elements.
    cTextArray t;
    // The gap reads as null, unlike a null text that was inserted on purpose, which reads as an
    // empty string.
    t.Insert("x", 2);
    EXPECT_EQ(t.Count(), 3u);
    EXPECT_EQ(t.Text(0), nullptr);
    EXPECT_EQ(t.Text(1), nullptr);
    EXPECT_STREQ(t.Text(2), "x");
}

TEST(cArray, GrowthDoublesAndKeepsTheFill)
{
    cByteArray b;
    // One element more than the first 16, which forces the first growth, to 32.
    for (int i = 0; i < 17; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        b.Add(&v);
    }
    EXPECT_EQ(b.Capacity(), 32);
    EXPECT_EQ(b.GetValue(16), 16);
    // A request this large is refused, and the elements stay as they were.
    EXPECT_FALSE(b.Reserve(std::int64_t(1) << 31));
    EXPECT_EQ(b.Count(), 17u);
    // The capacity grows by doubling until it suffices: 32, 64, 128.
    EXPECT_TRUE(b.Reserve(100));
    EXPECT_EQ(b.Capacity(), 128);
    // The elements of the first buffer move along with every growth.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(b.GetValue(i), i);

    // Copies between arrays still in their first buffer and grown ones keep every element.
    struct Copy {
        int from;
        int to;
    };
    // Up to 16 elements fit the first buffer and 40 need a grown one, so the pairs cover small
    // into grown, grown into small and an empty source, which must empty the target.
    for (const Copy c : {Copy{3, 0}, Copy{3, 40}, Copy{40, 0}, Copy{40, 3}, Copy{0, 40}}) {
        cUintArray source, target;
        for (int i = 0; i < c.from; ++i) source.Add(static_cast<std::uint32_t>(i * 7));
        // The source's values stay below 1000, so an old element left in the target would be
        // noticed.
        for (int i = 0; i < c.to; ++i) target.Add(static_cast<std::uint32_t>(1000 + i));
        EXPECT_TRUE(target.Copy(source)) << c.from << " into " << c.to;
        ASSERT_EQ(target.Count(), static_cast<std::uint32_t>(c.from));
        for (int i = 0; i < c.from; ++i) EXPECT_EQ(target.GetValue(i), static_cast<std::uint32_t>(i * 7)) << c.from << " into " << c.to;
        // A reset array starts over in a first buffer and grows again from there.
        target.Reset();
        EXPECT_EQ(target.Capacity(), 16);
        for (int i = 0; i < 9; ++i) target.Add(static_cast<std::uint32_t>(i));
        for (int i = 0; i < 9; ++i) EXPECT_EQ(target.GetValue(i), static_cast<std::uint32_t>(i));
    }
}

TEST(cArray, SortedSearchesAndUintForms)
{
    cUintArray u;
    // Gives 1, 1, 5, 9: equal values are both kept.
    for (std::uint32_t v : {5u, 1u, 9u, 1u}) u.AddSorted(v);
    EXPECT_EQ(u.GetValue(0), 1u);
    EXPECT_EQ(u.GetValue(3), 9u);
    const std::uint32_t missing = 7;
    EXPECT_EQ(u.FindSorted(&missing, nullptr), -1);   // the plain form answers -1 without the flag
    bool notFound = false;
    // With the flag the answer is the place where the value would go: 7 belongs before the 9, at
    // position 3.
    EXPECT_EQ(u.FindSorted(&missing, &notFound), 3);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(u.FindSorted(nullptr, nullptr), 0);
    const std::uint32_t five = 5;
    EXPECT_EQ(u.Find(&five, 0), 2);
    cUintArray order;
    for (std::uint32_t p : {3u, 2u, 1u, 0u}) order.Add(p);
    EXPECT_EQ(u.FindFrom(&five, 0, -1, &order), 1);   // position 1 holds row 2
    // Values strictly above 5 are lowered by 2: the 9 becomes 7, the 5 stays.
    EXPECT_EQ(u.AdjustAbove(&five, 2), 4);
    EXPECT_EQ(u.GetValue(3), 7u);
    EXPECT_EQ(u.GetValue(2), 5u);

    cDoubleArray d;
    for (double v : {2.5, -1.0}) d.AddSorted(&v);
    EXPECT_EQ(d.GetValue(0), -1.0);
    const double absent = 0.0;
    EXPECT_EQ(d.FindSorted(&absent, nullptr), -1);
    // Reading beyond the end gives zero instead of failing.
    EXPECT_EQ(d.GetValue(9), 0.0);

    cGUIDArray g;
    std::uint8_t a[16] = {}, b[16] = {};
    a[15] = 2;
    b[15] = 1;
    g.AddSorted(a);
    g.AddSorted(b);
    bool nf = false;
    // Searches by the last eight bytes. The two keys differ in byte 15 alone, so b sorts first and
    // a is found at position 1.
    EXPECT_EQ(g.FindSortedTail(a + 8, &nf), 1);
    EXPECT_FALSE(nf);

    cPointArray p;
    const cPoint pt{-3, 4};
    p.Add(&pt);
    EXPECT_EQ(p.GetValue(0), pt);
    EXPECT_EQ(p.GetValue(1), cPoint{});
}

TEST(cTextArray, SortedTextsAndPoolCompaction)
{
    cTextArray t;
    // The order ignores case; by character code "a" would come last.
    t.AddSorted("B");
    t.AddSorted("a");
    t.AddSorted("C");
    EXPECT_STREQ(t.Text(0), "a");
    EXPECT_STREQ(t.Text(1), "B");
    EXPECT_STREQ(t.Text(2), "C");
    const std::int32_t used = t.PoolUsed();
    t.Delete(0);
    // "a" and its terminator leave the pool, two bytes. The strings behind move down, and the
    // remaining elements must still find theirs.
    EXPECT_EQ(t.PoolUsed(), used - 2);
    EXPECT_STREQ(t.Text(0), "B");
    EXPECT_STREQ(t.Text(1), "C");
    t.Delete(1);   // the last string of the pool: the pool stays
    EXPECT_EQ(t.PoolUsed(), used - 2);

    cTextArray s;
    for (const char* x : {"Lights", "lateral", "", "LATERAL buoy"}) s.Add(x);
    s.Insert(nullptr, 4);
    EXPECT_STREQ(s.Text(4), "");
    EXPECT_EQ(s.Find("LIGHTS", 0), 0);
    // Find compares the whole text, so "LATERAL buoy" does not match; FindFrom below is content
    // with the beginning.
    EXPECT_EQ(s.Find("lateral", 2), -1);
    EXPECT_EQ(s.FindFrom("lat", 0, -1, nullptr), 1);
    EXPECT_EQ(s.FindFrom("lat", 2, -1, nullptr), 3);
    EXPECT_EQ(s.FindWord("lateral", 0, 7, ',', nullptr), 3);   // "LATERAL buoy": a whole word
    // The new text is longer than "Lights", and the neighbours in the pool must not suffer.
    s.Set("changed", 0);
    EXPECT_STREQ(s.Text(0), "changed");
    EXPECT_STREQ(s.Text(1), "lateral");

    cTextArray copy;
    copy.AssignText(s);
    EXPECT_EQ(copy.Count(), s.Count());
    EXPECT_STREQ(copy.Text(3), "LATERAL buoy");
    // The copy has its own pool, so it still reads its texts after the source is emptied.
    s.Reset();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(s.PoolUsed(), 0);
    EXPECT_STREQ(copy.Text(0), "changed");
}

TEST(cWTextArray, WideTextsInOnePool)
{
    cWTextArray w;
    w.AddSorted(u"b");
    w.AddSorted(u"A");
    w.Add(u"\u00E9t\u00E9");
    EXPECT_EQ(std::u16string(w.Text(0)), u"A");
    EXPECT_EQ(std::u16string(w.Text(1)), u"b");
    // The stored text is "b": the wide search ignores case too.
    EXPECT_EQ(w.Find(u"B", 0), 1);
    w.Delete(0);
    EXPECT_EQ(std::u16string(w.Text(0)), u"b");
    EXPECT_EQ(std::u16string(w.Text(1)), u"\u00E9t\u00E9");
    cWTextArray copy;
    copy.AssignText(w);
    EXPECT_EQ(std::u16string(copy.Text(1)), u"\u00E9t\u00E9");
}

TEST(cOwningArrays, DeleteWhatTheyHold)
{
    int deleted = 0;
    {
        cTableArray tables;
        for (int i = 0; i < 3; ++i) {
            cTable* t = new CountedTable(&deleted);
            // Add takes the address of the pointer and the array becomes the owner; the test
            // deletes none of these objects itself.
            tables.Add(&t);
        }
        tables.Delete(1);
        EXPECT_EQ(deleted, 1);
        cTable* replacement = new CountedTable(&deleted);
        // Replacing an element deletes the old one, which brings the count to 2.
        tables.Set(&replacement, 0);
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(tables.GetTable(0), replacement);
        EXPECT_EQ(tables.Find(&replacement, 0), 0);
        // A copy of objects is refused: nothing could be deleted twice.
        cTableArray copy;
        EXPECT_FALSE(copy.Copy(tables));
        EXPECT_EQ(copy.Count(), 0u);
        // For an owning array -1 means all: the two tables left are deleted, 2 + 2 = 4.
        tables.Delete(-1);
        EXPECT_EQ(deleted, 4);
        EXPECT_EQ(tables.Count(), 0u);
        cTable* last = new CountedTable(&deleted);
        tables.Add(&last);
        // A pointer of all ones marks an empty element. It reads as null and must not be deleted,
        // so the end of the scope adds just one, for the last table.
        void* allOnes = reinterpret_cast<void*>(~std::uintptr_t(0));
        tables.Add(&allOnes);   // an empty element
        EXPECT_EQ(tables.GetTable(1), nullptr);
    }
    EXPECT_EQ(deleted, 5);

    auto* m = new cMultitude;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(m->Assign(bytes, 3));
    cMultitudeArray multitudes;
    multitudes.Add(&m);
    EXPECT_EQ(multitudes.GetMultitude(0)->Count(), 3u);

    auto* inner = new cUintArray;
    cArrayArray arrays;
    arrays.Add(&inner);
    EXPECT_EQ(arrays.GetArray(0), inner);
}

TEST(cIUnknownArray, HoldsOneReferencePerElement)
{
    int deleted = 0;
    auto* a = new Counted(&deleted);
    auto* b = new Counted(&deleted);
    // A new object starts without references, so this one is the first; Add takes it over without
    // counting again.
    a->AddRef();   // handed to the array
    b->AddRef();
    {
        cIUnknownArray refs;
        const com::RefCounted* pa = a;
        const com::RefCounted* pb = b;
        refs.Add(&pa);
        refs.Add(&pb);
        cIUnknownArray copy;
        // The copy takes a reference of its own for each element, which brings both objects to 2.
        copy.AssignReferences(refs);
        EXPECT_EQ(a->refCount(), 2u);
        EXPECT_EQ(copy.GetValue(1), b);
        // Gives back the array's reference to a; the one held by the copy keeps the object alive
        // until the end of the scope.
        refs.Delete(0);
        EXPECT_EQ(a->refCount(), 1u);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 2);
}
