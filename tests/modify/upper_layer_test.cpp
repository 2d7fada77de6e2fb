// sl_checkForUpperLayer on the static archive over the stand-in host (no request reaches it yet:
// the activation of deferred deletions calls it): the object whose LowerLayers names a deleted
// object, on the exact text, is answered with an empty LowerLayers.
#include <gtest/gtest.h>

#include <string>

#include "sl_ids.h"
#include "sl_lan_modify.h"
#include "sl_lists.h"
#include "sl_tocall.h"
#include "so_fixture.h"

namespace {

class UpperLayer : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        if (HasFatalFailure()) return;
        pxSlToCall = &host.table;
        db("Device.IP.Interface.3.", {{"Name", "eth1"}, {"LowerLayers", "Device.Ethernet.Link.2."}});
        db("Device.IP.Interface.4.", {{"Name", "br-lan9"}, {"LowerLayers", "Device.Ethernet.Link.9"}});
        db("Device.IP.Interface.5.", {{"Name", "lo"}});
        db("Device.PPP.Interface.1.", {{"LowerLayers", "Device.Ethernet.VLANTermination.1."}});
        db("Device.Ethernet.VLANTermination.1.", {{"LowerLayers", "Device.Ethernet.Link.2."}});
        db("Device.Ethernet.Link.2.", {{"LowerLayers", "Device.Ethernet.Interface.5."}});
        db("Device.Ethernet.Link.10.", {{"LowerLayers", "Device.Ethernet.Interface.1.,Device.Ethernet.Interface.6."}});
    }
    void TearDown() override
    {
        pxSlToCall = nullptr;
        HostFixture::TearDown();
    }
};

TEST_F(UpperLayer, AnswersTheUpperObjectOnTheExactName)
{
    const struct {
        const char* lower;
        uint32_t type;
        int result;
        const char* answered;  // nullptr: nothing appended
    } cases[] = {
        {"Device.Ethernet.Link.2.", SL_OBJ_IP_IFACE, 0, "Device.IP.Interface.3"},
        {"Device.Ethernet.VLANTermination.1.", SL_OBJ_PPP_IFACE, 0, "Device.PPP.Interface.1"},
        {"Device.Ethernet.Link.2.", SL_OBJ_VLAN_TERM, 0, "Device.Ethernet.VLANTermination.1"},
        {"Device.Ethernet.Interface.5.", SL_OBJ_ETH_LINK, 0, "Device.Ethernet.Link.2"},
        // The same path with or without its trailing dot is not the same text.
        {"Device.Ethernet.Link.2", SL_OBJ_IP_IFACE, -1, nullptr},
        {"Device.Ethernet.Link.9.", SL_OBJ_IP_IFACE, -1, nullptr},
        // One element of a list is not the list.
        {"Device.Ethernet.Interface.1.", SL_OBJ_ETH_LINK, -1, nullptr},
        {"Device.Ethernet.Link.3.", SL_OBJ_IP_IFACE, -1, nullptr},
        {"", SL_OBJ_IP_IFACE, -1, nullptr},
        // Only the four upper types are searched.
        {"Device.Ethernet.Link.2.", SL_OBJ_IPV4ADDR, -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " " + std::to_string(c.type));
        ObjList* list = VARN_CREATE_OBJ();
        ASSERT_NE(list, nullptr);
        varn_addObjList(list, "Device.Ethernet.Link.2.", 1, SL_OBJ_ETH_LINK, VARN_OBJ_DELETE, 0);
        EXPECT_EQ(sl_checkForUpperLayer(&list, c.lower, c.type), c.result);
        ASSERT_EQ(varn_objCount(list), c.answered != nullptr ? 2u : 1u);
        if (c.answered != nullptr) {
            ObjList* o = VARN_OBJ_OF(list->xLink.pxPrev);
            EXPECT_STREQ(o->sObjName, c.answered);
            EXPECT_EQ(o->unObjOper, static_cast<uint32_t>(VARN_OBJ_MODIFY));
            ParamList* p = VARN_PARAM_OF(o->xParamAnchor.pxNext);
            ASSERT_NE(&p->xLink, &o->xParamAnchor);
            EXPECT_STREQ(p->sParamName, "LowerLayers");
            EXPECT_STREQ(p->sParamValue, "");
            EXPECT_EQ(p->xLink.pxNext, &o->xParamAnchor) << "one parameter only";
        }
        varn_delObj(list, 4, 3);
    }
}

}  // namespace
