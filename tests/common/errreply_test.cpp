// Error replies of refused MODIFY requests.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "sl_data.h"
#include "sl_errreply.h"
#include "sl_lists.h"
#include "varn_objlist.h"

namespace {

// Checks that sl_WANPrepareErrorObj replaces whatever a refused MODIFY request holds with a single
// object describing the error. The fixture owns the request and can fill it with leftovers,
// snapshot() copies a list into plain values for comparison, and varn_failAfter() makes a chosen
// allocation fail. If the list or the object cannot be allocated, the old list must survive; if
// only the parameter fails, the bare object is still the reply.
const char kObjName[] = "Device.IP.Interface.2.";

// Holds its own copies of the strings, so it stays valid after the list it was taken from has been
// replaced or freed.
struct Snapshot {
    std::string name;
    uint16_t sid, objId;
    uint32_t oper;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<uint16_t> paramIds;
    // Vectors compare element by element, so a changed parameter order counts as a difference too.
    bool operator==(const Snapshot& o) const
    {
        return name == o.name && sid == o.sid && objId == o.objId && oper == o.oper && params == o.params &&
               paramIds == o.paramIds;
    }
};

std::vector<Snapshot> snapshot(ObjList* list)
{
    std::vector<Snapshot> out;
    sl_forEachObj(list, [&](ObjList* o) {
        Snapshot s{o->sObjName, o->unSid, o->unObjId, o->unObjOper, {}, {}};
        sl_forEachParam(&o->xParamAnchor, [&](ParamList* p) {
            s.params.emplace_back(p->sParamName, p->sParamValue);
            s.paramIds.push_back(p->unParamId);
            return true;
        });
        // Must follow the inner walk, because push_back copies s as it is at that moment.
        out.push_back(s);
        return true;
    });
    return out;
}

class ErrorReply : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the request list is created, so that list has to be freed as well for the
        // counts to match in TearDown.
        liveBefore_ = varn_liveBlocks();
        request_.unSlId = 7;
        request_.unOps = SL_OP_MODIFY;
        request_.pxObjList = VARN_CREATE_OBJ();
        ASSERT_NE(request_.pxObjList, nullptr);
    }
    void TearDown() override
    {
        // A test that stops early at a failed ASSERT may leave the failure injection armed, so it
        // is switched off here.
        varn_failAfter(-1);
        // Frees the list the request points to now, which may not be the one SetUp created.
        varn_delObj(request_.pxObjList, 4, 3);
        EXPECT_EQ(varn_liveBlocks(), liveBefore_);
    }
    // What a handler had put into the reply before it refused.
    void fillThreeObjects()
    {
        // Has the same name as the error object but is an ADD with id 11, so a leftover can be
        // told from the real reply, which is a MODIFY with another id.
        ObjList* a = varn_addObjList(request_.pxObjList, "Device.IP.Interface.2.", 7, 11, VARN_OBJ_ADD, 0);
        varn_addParamList(a, "Enable", 12, "true", 0);
        varn_addParamList(a, "Name", 18, "eth1", 0);
        ObjList* b = varn_addObjList(request_.pxObjList, "Device.IP.Interface.2.IPv4Address.1.", 7, 33, VARN_OBJ_ADD, 0);
        varn_addParamList(b, "IPAddress", 37, "192.168.5.1", 0);
        varn_addObjList(request_.pxObjList, "Device.Ethernet.Link.3.", 7, 238, VARN_OBJ_MODIFY, 0);
        // Makes sure there really is something to replace; otherwise the layout tests could pass
        // on an empty list.
        ASSERT_EQ(varn_objCount(request_.pxObjList), 3u);
    }
    static SlErrInfo errInfo(int32_t code, const char* param, const char* msg)
    {
        SlErrInfo e;
        // Clears the fields that are not set below. The copies that follow check no length, so the
        // texts must fit their fields.
        memset(&e, 0, sizeof e);
        e.nErrCode = code;
        strcpy(e.sErrParam, param);
        strcpy(e.sErrMsg, msg);
        return e;
    }

    SlData request_{};
    long liveBefore_ = 0;
};

// The code travels as an unsigned 16-bit id: -217 becomes 65536 - 217 = 65319. With a parameter
// name it is the parameter's id and the object's id is 0; without one, -260 becomes the object's
// id, 65276.
struct ReplyCase {
    const char* name;
    int32_t code;
    const char* param;
    const char* msg;
    uint16_t objId;
    bool hasParam;
    uint16_t paramId;
};

class ErrorReplyLayout : public ErrorReply, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ErrorReplyLayout, ReplyHoldsExactlyTheErrorObject)
{
    const ReplyCase& c = GetParam();
    fillThreeObjects();
    SlErrInfo e = errInfo(c.code, c.param, c.msg);
    // On success the call returns the error code it was given, not 0.
    EXPECT_EQ(sl_WANPrepareErrorObj(&request_, kObjName, &e), c.code);

    std::vector<Snapshot> reply = snapshot(request_.pxObjList);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].name, kObjName);
    EXPECT_EQ(reply[0].sid, 7);
    EXPECT_EQ(reply[0].oper, VARN_OBJ_MODIFY);
    EXPECT_EQ(reply[0].objId, c.objId);
    if (c.hasParam) {
        ASSERT_EQ(reply[0].params.size(), 1u);
        EXPECT_EQ(reply[0].params[0].first, c.param);
        EXPECT_EQ(reply[0].params[0].second, c.msg);
        EXPECT_EQ(reply[0].paramIds[0], c.paramId);
    } else {
        // An object-level error carries no parameter, so its message does not appear among the
        // reply's parameters.
        EXPECT_TRUE(reply[0].params.empty());
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorReplyLayout,
    ::testing::Values(ReplyCase{"ParameterLevel", -217, "Interface", "Invalid parameter request: Interface", 0, true, 65319},
                      ReplyCase{"ObjectLevel", -260, "", "Static route against 0.0.0.0", 65276, false, 0},
                      ReplyCase{"VlanNotAllowed", -250, "VLANID", "VLAN not allowed", 0, true, 65286}),
    [](const ::testing::TestParamInfo<ReplyCase>& i) { return std::string(i.param.name); });

TEST_F(ErrorReply, EmptyRequestListGetsTheErrorObject)
{
    SlErrInfo e = errInfo(-217, "Interface", "bad");
    EXPECT_EQ(sl_WANPrepareErrorObj(&request_, kObjName, &e), -217);
    EXPECT_EQ(varn_objCount(request_.pxObjList), 1u);
}

TEST_F(ErrorReply, LogsTheKindOfError)
{
    LogCapture log;
    SlErrInfo param = errInfo(-217, "Interface", "bad");
    sl_WANPrepareErrorObj(&request_, kObjName, &param);
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "Specific Parameter == Interface\n")) << log.dump();
    // The empty parameter name is what makes this an object-level error.
    SlErrInfo object = errInfo(-260, "", "");
    sl_WANPrepareErrorObj(&request_, kObjName, &object);
    EXPECT_TRUE(log.has(SL_LOG_DEBUG, "Generic/Object Level Failure Error Code == -260\n")) << log.dump();
    // The second call replaced the first call's error object instead of adding another.
    EXPECT_EQ(varn_objCount(request_.pxObjList), 1u);
}

// Allocation failures while the error object is built: -212 and the request's list unchanged.
struct FailCase {
    const char* name;
    // Number of allocations that still succeed: 0 makes the list head fail, 1 lets the head
    // succeed and makes the object fail.
    long allocationsBeforeFailure;
    const char* critical;
};

class ErrorReplyNoMemory : public ErrorReply, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ErrorReplyNoMemory, RequestListUnchanged)
{
    const FailCase& c = GetParam();
    fillThreeObjects();
    std::vector<Snapshot> before = snapshot(request_.pxObjList);
    LogCapture log;
    SlErrInfo e = errInfo(-217, "Interface", "bad");
    // Armed only now, so that filling the request does not use up the allowed allocations.
    varn_failAfter(c.allocationsBeforeFailure);
    EXPECT_EQ(sl_WANPrepareErrorObj(&request_, kObjName, &e), -212);
    varn_failAfter(-1);
    EXPECT_TRUE(snapshot(request_.pxObjList) == before);
    EXPECT_TRUE(log.has(SL_LOG_CRITICAL, c.critical)) << log.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorReplyNoMemory,
    ::testing::Values(FailCase{"NoList", 0, "VARN_CREATE_OBJ failed for ErrObj\n"},
                      FailCase{"NoObject", 1, "VARN_OBJECT_SET failed for ErrObj[Device.IP.Interface.2.]\n"}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

TEST_F(ErrorReply, ParameterThatCannotBeAddedLeavesBareObjectAndCode)
{
    fillThreeObjects();
    SlErrInfo e = errInfo(-217, "Interface", "bad");
    varn_failAfter(2);  // list head and object succeed, the parameter fails
    EXPECT_EQ(sl_WANPrepareErrorObj(&request_, kObjName, &e), -217);
    varn_failAfter(-1);
    std::vector<Snapshot> reply = snapshot(request_.pxObjList);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].name, kObjName);
    // The code is not moved to the object's id when the parameter is lost; the return value alone
    // still carries it.
    EXPECT_EQ(reply[0].objId, 0);
    EXPECT_TRUE(reply[0].params.empty());
}

}  // namespace
