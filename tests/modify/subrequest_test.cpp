// The sub-request the library builds for its own database reads, on the static archive (the WAN
// connection modify that uses it is reached through the entry once it is built).
#include <gtest/gtest.h>

#include <string.h>

#include "sl_modify.h"
#include "varn_objlist.h"

namespace {

// The four header words, the rest zero, and a new empty list for the caller.
TEST(SubRequest, HeaderZeroesAndANewList)
{
    const long before = varn_liveBlocks();
    SlSubRequest rec;
    memset(&rec, 0xA5, sizeof rec);
    ObjList* l = sl_initSubRequest(&rec);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(rec.pxObjList, l);
    EXPECT_EQ(rec.aunHeader[0], 1u);
    EXPECT_EQ(rec.aunHeader[1], 4u);
    EXPECT_EQ(rec.aunHeader[2], 4u);
    EXPECT_EQ(rec.aunHeader[3], 1u);
    for (uint8_t b : rec.aucReserved) EXPECT_EQ(b, 0);
    EXPECT_EQ(varn_objCount(l), 0u);
    varn_delObj(l, 4, 3);
    EXPECT_EQ(varn_liveBlocks(), before);
}

// No list: the record is filled and the caller sees NULL.
TEST(SubRequest, NoListWhenNothingCanBeAllocated)
{
    SlSubRequest rec;
    memset(&rec, 0xA5, sizeof rec);
    varn_failAfter(0);
    ObjList* l = sl_initSubRequest(&rec);
    varn_failAfter(-1);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(rec.pxObjList, nullptr);
    EXPECT_EQ(rec.aunHeader[3], 1u);
}

}  // namespace
