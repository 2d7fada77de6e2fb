// RIP: ripd.conf for each mode and after a default-WAN change, checked by frr's vtysh; the values
// a MODIFY brings laid over the stored ones; interface names that may not reach the file; the
// signal to quagga and the reply of a default-WAN change.
#include <sys/stat.h>

#include "mirel.h"
#include "svc_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using pravex::RequestObject;
using svc::Params;
using svc::Reply;

class Ripd : public svc::Fixture {
protected:
    void SetUp() override
    {
        svc::Fixture::SetUp();
        if (HasFatalFailure()) return;
        stored("false", "Send");
        db("Device.Routing.RIP.InterfaceSetting.1.", {{"Interface", "br-lan"}});
        db("Device.Routing.RIP.InterfaceSetting.2.", {{"Interface", "eth1"}});
        // The WAN side is instance 2 alone.
        db("Device.Routing.RIP.InterfaceSetting.3.", {{"Interface", "eth9"}});
        ASSERT_EQ(mkdir((host.root + "/etc/quagga").c_str(), 0755), 0);
        signalsSeen = mirel_stub_journalSize();
    }
    void stored(const char* enable, const char* mode)
    {
        db("Device.Routing.RIP.", {{"Enable", enable}, {"SupportedModes", mode}, {"InterfaceSettingNumberOfEntries", "2"}});
    }
    std::string conf() const { return readFile("etc/quagga/ripd.conf"); }
    bool exists() const
    {
        struct stat st;
        return stat((host.root + "/etc/quagga/ripd.conf").c_str(), &st) == 0;
    }
    // quagga's hang-up signals since the last call.
    int signals()
    {
        int n = 0;
        for (; signalsSeen < mirel_stub_journalSize(); signalsSeen++)
            if (std::string(mirel_stub_journal(signalsSeen)) == "killall: quagga 1") n++;
        return n;
    }
    static RequestObject rip(const Params& p) { return {"Device.Routing.RIP.", VARN_OBJ_MODIFY, p}; }
    size_t signalsSeen = 0;
};

// One file per mode, from a MODIFY of the RIP object; and one after the default WAN moved.
TEST_F(Ripd, GoldenFilesForEachModeAndADefaultWanChange)
{
    struct Case {
        const char* golden;
        Params request;
    };
    const Case cases[] = {
        {"ripd_both.conf", {{"Enable", "true"}, {"SupportedModes", "Both"}}},
        {"ripd_receive.conf", {{"Enable", "true"}, {"SupportedModes", "Receive"}}},
        {"ripd_send.conf", {{"Enable", "true"}, {"SupportedModes", "Send"}}},
        {"ripd_off.conf", {{"Enable", "false"}, {"SupportedModes", "Both"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        EXPECT_EQ(FN(ripd_modify)(newRequest({rip(c.request)})), 0);
        expectGolden(c.golden, conf());
        svc::expectVtyshAccepts(conf(), host.root);
        EXPECT_EQ(signals(), 1);
    }

    stored("true", "Both");
    SlData* sd = newRequest();
    EXPECT_EQ(FN(ripd_modifyIf)(sd, "ptm0"), 0);
    expectGolden("ripd_defwan.conf", conf());
    svc::expectVtyshAccepts(conf(), host.root);
    EXPECT_EQ(signals(), 1);
    // The new WAN name goes to the database through the reply, and the next MODIFY uses it.
    EXPECT_EQ(qvtest::dump(sd->pxObjList), "Device.Routing.RIP.InterfaceSetting.2. (0, op 4, sid 7): 329:Interface=ptm0\n");
    pravex::applyReply(host, sd->pxObjList);
    EXPECT_EQ(FN(ripd_modify)(newRequest({rip({{"SupportedModes", "Both"}})})), 0);
    expectGolden("ripd_defwan.conf", conf());
}

// The request's values lay over the stored ones: what it does not carry keeps its setting.
TEST_F(Ripd, RequestValuesOverTheStoredOnes)
{
    stored("true", "Both");
    struct Case {
        const char* name;
        std::vector<RequestObject> request;
        const char* golden;
    };
    const Case cases[] = {
        {"only the mode", {rip({{"SupportedModes", "Receive"}})}, "ripd_receive.conf"},
        {"only the switch", {rip({{"Enable", "false"}})}, "ripd_off.conf"},
        {"only an interface setting", {{"Device.Routing.RIP.InterfaceSetting.1.", VARN_OBJ_MODIFY, {{"Enable", "true"}}}},
         "ripd_both.conf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FN(ripd_modify)(newRequest(c.request)), 0);
        expectGolden(c.golden, conf());
    }
}

TEST_F(Ripd, ARequestWithoutRipObjectsChangesNothing)
{
    size_t reads = host.dbReads.size();
    EXPECT_EQ(FN(ripd_modify)(newRequest({{"Device.IP.Interface.1.", VARN_OBJ_MODIFY, {{"Enable", "true"}}}})), 0);
    EXPECT_FALSE(exists());
    EXPECT_EQ(signals(), 0);
    EXPECT_EQ(host.dbReads.size(), reads) << "nothing read";
}

// Only names that pass the interface-name rule reach the file, so a value can never add a line;
// without a WAN name there are no WAN lines. frr accepts what is written in each case.
TEST_F(Ripd, OnlyFitInterfaceNamesReachTheFile)
{
    stored("true", "Send");
    struct Case {
        const char* name;
        bool logged;
    };
    const Case cases[] = {
        {"eth1\nrouter ospf", true}, {"eth 1", true}, {"abcdefghijklmnop", true}, {"..", true}, {"", false},
        {"eth1;reboot", true}, {"$(reboot)", true}, {"`id`", true}, {"../..", true}, {"eth\t1", true},
        {"eth\xc3\xa9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log = logOf([&] { EXPECT_EQ(FN(ripd_modifyIf)(newRequest(), c.name), 0); });
        EXPECT_EQ(conf(), "interface br-lan\nip rip send version 2\n!\nrouter rip\nversion 2\nnetwork br-lan\n!\n");
        EXPECT_EQ(qvtest::has(log, "Invalid interface name ["), c.logged) << log;
        svc::expectVtyshAccepts(conf(), host.root);
    }
    // The same for a LAN name handed to the writer.
    RipdIfNames names{};
    snprintf(names.sLanIfName, sizeof names.sLanIfName, "%s", "br-lan\n!");
    snprintf(names.sWanIfName, sizeof names.sWanIfName, "%s", "eth1");
    RipdConf on{1, RIPD_MODE_RECEIVE, 0};
    EXPECT_EQ(FN(ripd_writeConf)(&names, &on), 0);
    EXPECT_EQ(conf(), "!\nrouter rip\nversion 2\nnetwork eth1\n!\ninterface eth1\nip rip receive version 2\n");
    svc::expectVtyshAccepts(conf(), host.root);
}

// A stored mode that is none of the three writes no mode line.
TEST_F(Ripd, AnUnknownModeWritesNoModeLines)
{
    stored("true", "RIPng");
    EXPECT_EQ(FN(ripd_modifyIf)(newRequest(), "eth1"), 0);
    EXPECT_EQ(conf(), "interface br-lan\n!\nrouter rip\nversion 2\nnetwork br-lan\nnetwork eth1\n!\ninterface eth1\n");
    svc::expectVtyshAccepts(conf(), host.root);
}

// Failures: a file that cannot be written leaves the old one and sends no signal from a MODIFY;
// the default-WAN change signals in any case but records nothing.
TEST_F(Ripd, Failures)
{
    ASSERT_EQ(rmdir((host.root + "/etc/quagga").c_str()), 0);
    std::string log = logOf([&] { EXPECT_EQ(FN(ripd_modify)(newRequest({rip({{"Enable", "true"}})})), -1); });
    EXPECT_TRUE(qvtest::has(log, "RIPD Modify : Error opening /etc/quagga/ripd.conf file \n")) << log;
    EXPECT_EQ(signals(), 0);

    SlData* sd = newRequest();
    log = logOf([&] { EXPECT_EQ(FN(ripd_modifyIf)(sd, "eth2"), -1); });
    EXPECT_TRUE(qvtest::has(log, "RIPD init : Error opening /etc/quagga/ripd.conf file \n")) << log;
    EXPECT_TRUE(qvtest::has(log, "RIPD change in WAN notification: Quagga SIGHUP Complete..!! \n")) << log;
    EXPECT_EQ(signals(), 1);
    EXPECT_TRUE(replyOf(sd).empty());

    ASSERT_EQ(mkdir((host.root + "/etc/quagga").c_str(), 0755), 0);
    pravex::deleteObject(host, "Device.Routing.RIP.");
    EXPECT_EQ(FN(ripd_modifyIf)(sd, "eth2"), -1);
    EXPECT_EQ(signals(), 1);
    EXPECT_FALSE(exists());
    log = logOf([&] { EXPECT_EQ(FN(ripd_modify)(newRequest({rip({{"Enable", "true"}})})), -1); });
    EXPECT_TRUE(qvtest::has(log, "GETVALUE_FROM_DB failed: ObjName [Device.Routing.RIP.]\n")) << log;
    EXPECT_EQ(signals(), 0);
}

// The reply of a default-WAN change: a request without a list gets one.
TEST_F(Ripd, TheDefaultWanChangeRecordsTheNameInANewReply)
{
    SlData* sd = newRequest();
    varn_delObj(sd->pxObjList, 4, 3);
    sd->pxObjList = nullptr;
    EXPECT_EQ(FN(ripd_updateParamValueinDB)(sd, "eth3"), 0);
    ASSERT_NE(sd->pxObjList, nullptr);
    EXPECT_EQ(qvtest::dump(sd->pxObjList), "Device.Routing.RIP.InterfaceSetting.2. (0, op 4, sid 7): 329:Interface=eth3\n");
}

// Whatever allocation fails, the change ends with a failure code and releases what it made.
TEST_F(Ripd, EveryAllocationFailureIsReleased)
{
    stored("true", "Both");
    for (bool modifyIf : {false, true}) {
        SCOPED_TRACE(modifyIf);
        int rc = -1;
        for (long n = 0; n <= 60; n++) {
            const long live = varn_liveBlocks();
            std::string err;
            SlData sd{};
            sd.unSlId = 7;
            sd.pxObjList = pravex::buildObjList(host, {rip({{"Enable", "true"}})}, err);
            varn_failAfter(n < 60 ? n : -1);
            rc = modifyIf ? FN(ripd_modifyIf)(&sd, "eth1") : FN(ripd_modify)(&sd);
            varn_failAfter(-1);
            EXPECT_TRUE(rc == 0 || rc == -1) << rc;
            varn_delObj(sd.pxObjList, 4, 3);
            EXPECT_EQ(varn_liveBlocks(), live);
        }
        EXPECT_EQ(rc, 0);
        expectGolden("ripd_both.conf", conf());
    }
}

}  // namespace
