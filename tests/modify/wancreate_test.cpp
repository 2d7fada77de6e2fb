// The library's own WAN connections: the object stack sl_addWAN builds and hands to the WAN add,
// the default connection of a new WAN mode, and the default-WAN lookups.
#include <cstring>

#include "modify_fixture.h"
#include "sl_wancreate.h"

namespace {
using namespace modtest;
using qvtest::has;

// One appended object as the test reads it: name, object id, operation, "id:name=value" params.
struct Obj {
    std::string name;
    uint32_t id;
    uint32_t oper;
    std::vector<std::string> params;
    // Parameters compare as an ordered vector, so an expected object must list them in the order
    // the library appends them, not just the same set.
    bool operator==(const Obj& o) const
    {
        return name == o.name && id == o.id && oper == o.oper && params == o.params;
    }
};

// gtest uses this to print both objects when an EXPECT_EQ on Obj or a vector of them fails; it
// must stay in Obj's namespace to be found.
std::ostream& operator<<(std::ostream& os, const Obj& o)
{
    os << o.name << " (" << o.id << ", op " << o.oper << "):";
    for (const auto& p : o.params) os << " " << p;
    return os;
}

class WanCreate : public Gateway {
protected:
    void SetUp() override
    {
        Gateway::SetUp();
        sd.unSlId = 1;
        sd.unOps = SL_OP_NOTIFY;
        // The list starts empty, so whatever a test reads from it was appended by the call under
        // test.
        sd.pxObjList = list({});
    }
    // Zeroing the whole struct leaves the fields a test does not fill, such as sVLANId or
    // sUserName, as empty strings. The copies are unbounded, so mode and addrType must fit their
    // arrays.
    AutoWANConnCfg cfg(const char* mode, const char* addrType)
    {
        AutoWANConnCfg c;
        memset(&c, 0, sizeof c);
        strcpy(c.sConnMode, mode);
        strcpy(c.sAddrType, addrType);
        return c;
    }
    // The config comes by value, so the library works on a copy and the caller's struct stays as
    // it was. index ends up in the UCI section name: 7 with autoWAN set gives "awn7", 4 without it
    // gives "wan4".
    int addWAN(AutoWANConnCfg c, int vlan, uint8_t def, uint8_t autoWAN, int index, ObjList* vendor = nullptr)
    {
        return FN(sl_addWAN)(&sd, vendor, &c, vlan, def, autoWAN, index);
    }
    // The first n objects of the request's list.
    std::vector<Obj> objects(size_t n)
    {
        std::vector<Obj> out;
        // The list is a ring closed by the anchor inside the list head, so the walk ends on
        // returning to that anchor. The call also appends its reply objects behind the stack,
        // hence the limit n. Fewer than n may come back: check the size before indexing.
        for (VarnLink* l = sd.pxObjList->xLink.pxNext; l != &sd.pxObjList->xLink && out.size() < n; l = l->pxNext) {
            ObjList* o = VARN_OBJ_OF(l);
            Obj x{o->sObjName, o->unObjId, o->unObjOper, {}};
            // Parameters hang on a ring of their own, closed by xParamAnchor. One with no id of
            // its own reads as id 0, for example "0:Name=eth1".
            for (VarnLink* p = o->xParamAnchor.pxNext; p != &o->xParamAnchor; p = p->pxNext)
                x.params.push_back(std::to_string(VARN_PARAM_OF(p)->unParamId) + ":" + VARN_PARAM_OF(p)->sParamName +
                                   "=" + VARN_PARAM_OF(p)->sParamValue);
            out.push_back(x);
        }
        return out;
    }
    // The number all aliases of the call share, read from the first object's Alias.
    std::string unit()
    {
        std::string alias = qvtest::valueIn(sd.pxObjList, 1, "Alias");
        // "cpe-SL-EthernetLink-12" gives "12". Without any dash, rfind returns npos, adding 1
        // wraps to 0 and the whole alias comes back. Tests read the number from the result so that
        // they do not depend on which one the library picks.
        return alias.substr(alias.rfind('-') + 1);
    }
    void atmGroup()
    {
        set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
        wanGroup(2, "ATM", "", "Device.DSL.Channel.1.", "false");
        db("Device.ATM.", {{"LinkNumberOfEntries", "2"}});
        db("Device.ATM.Link.1.", {{"Enable", "true"}, {"Name", "nas0"}, {"LinkType", "EoA"},
                                  {"DestinationAddress", "8/35"}, {"LowerLayers", "Device.DSL.Channel.1."}});
        // Same destination and channel as link 1, so that a lookup by destination has to choose
        // between the two. The names nas0 and nas1 are now taken, which makes nas2 the name
        // expected for a new link.
        db("Device.ATM.Link.2.", {{"Enable", "true"}, {"Name", "nas1"}, {"LinkType", "EoA"},
                                  {"DestinationAddress", "8/35"}, {"LowerLayers", "Device.DSL.Channel.1."}});
    }
    SlData sd{};
};

TEST_F(WanCreate, DhcpOnEthernetAsDefault)
{
    ASSERT_EQ(addWAN(cfg("ETH", "DHCP"), 0, 1, 1, 7), 0);
    const std::string n = unit();
    // The stack is appended from the bottom up, and each object points to the one before it by
    // alias path, because no instance numbers exist until the host applies the reply.
    EXPECT_EQ(objects(3),
              (std::vector<Obj>{
                  {"Device.Ethernet.Link.", 238, ADD,
                   {"239:Enable=true", "241:Alias=cpe-SL-EthernetLink-" + n, "244:LowerLayers=Device.Ethernet.Interface.5.",
                    "0:Name=eth1", "0:MACAddress="}},
                  {"Device.IP.Interface.", 11, ADD,
                   {"12:Enable=true", "17:Alias=cpe-SL-IPInterface-" + n, "27:X_KOMBEX_COM_DefaultGateway=true",
                    "20:LowerLayers=Device.Ethernet.Link.cpe-SL-EthernetLink-" + n + ".", "0:Name=eth1",
                    "0:Status=Down", "0:X_KOMBEX_COM_UpStream=true"}},
                  {"Device.DHCPv4.Client.", 210, ADD,
                   {"211:Enable=true", "212:Alias=cpe-SL-DHCPv4Client-" + n,
                    "213:Interface=Device.IP.Interface.cpe-SL-IPInterface-" + n + "."}}}));
    // The AutoWAN connection: its section, its description, the reply objects named by alias.
    EXPECT_TRUE(has(network(), "config interface 'awn7'\n\toption proto 'dhcp'\n\toption metric '0'\n")) << network();
    qvtest::Reply r = qvtest::toReply(sd.pxObjList);
    const std::string addr = "Device.IP.Interface.cpe-SL-IPInterface-" + n + ".IPv4Address";
    EXPECT_EQ(qvtest::value(r, addr, "X_KOMBEX_COM_Description"), "ETH AutoWAN, Proto: DHCP");
    EXPECT_EQ(qvtest::value(r, "Device.X_KOMBEX_COM_NwHardware.WANConnection.", "UciSection"), "awn7");
    EXPECT_EQ(notifyIds(), (std::vector<uint32_t>{55, 89}));

    // The host gives the objects their instances and resolves the alias paths between them.
    pravex::applyReply(host, sd.pxObjList);
    const pravex::DbObject* ip = pravex::findObject(host, "Device.IP.Interface.3.");
    // Must be fatal: the checks below dereference ip.
    ASSERT_NE(ip, nullptr);
    // The alias path of the request, Device.Ethernet.Link.cpe-SL-EthernetLink-<n>., has become an
    // instance path.
    EXPECT_EQ(ip->param("LowerLayers")->value, "Device.Ethernet.Link.2.");
    EXPECT_EQ(ip->param("Name")->value, "eth1");
    EXPECT_EQ(pravex::findObject(host, "Device.DHCPv4.Client.1.")->param("Interface")->value,
              "Device.IP.Interface.3.");
    EXPECT_NE(pravex::findObject(host, "Device.IP.Interface.3.IPv4Address.1."), nullptr);
}

TEST_F(WanCreate, PPPoEOverVlan)
{
    AutoWANConnCfg c = cfg("ETH", "PPPoE");
    strcpy(c.sVLANId, "100");
    strcpy(c.sUserName, "jane");
    strcpy(c.sPassword, "pw-123");
    // The vlan argument is 1 here, together with the id in sVLANId; the tag then adds a
    // VLANTermination object between the Ethernet link and the PPP interface, making four objects
    // instead of three.
    ASSERT_EQ(addWAN(c, 1, 0, 1, 8), 0);
    const std::string n = unit();
    std::vector<Obj> got = objects(4);
    ASSERT_EQ(got.size(), 4u);
    // The device name joins the base interface and the tag: eth1 and 100 give eth1.100, which is
    // also the ifname expected in the network file.
    EXPECT_EQ(got[1], (Obj{"Device.Ethernet.VLANTermination.", 264, ADD,
                           {"265:Enable=true", "267:Alias=cpe-SL-EthernetVLANTermination-" + n, "271:VLANID=100",
                            "270:LowerLayers=Device.Ethernet.Link.cpe-SL-EthernetLink-" + n + ".", "0:Name=eth1.100"}}));
    // The PPP interface is named after the protocol and the UCI section, "pppoe-" plus "awn8", not
    // after the Ethernet device.
    EXPECT_EQ(got[2], (Obj{"Device.PPP.Interface.", 85, ADD,
                           {"86:Enable=true", "88:Alias=cpe-SL-PPPInterface-" + n,
                            "91:LowerLayers=Device.Ethernet.VLANTermination.cpe-SL-EthernetVLANTermination-" + n + ".",
                            "98:Username=jane", "99:Password=pw-123", "106:LCPEcho=30", "107:LCPEchoRetry=5",
                            "0:Name=pppoe-awn8"}}));
    EXPECT_EQ(got[3].name, "Device.IP.Interface.");
    // Index 2 holds LowerLayers only because def is 0. For a default connection the DefaultGateway
    // flag takes that place and LowerLayers moves to index 3.
    EXPECT_EQ(got[3].params[2], "20:LowerLayers=Device.PPP.Interface.cpe-SL-PPPInterface-" + n + ".");
    // No DHCP client for a PPP connection.
    qvtest::Reply r = qvtest::toReply(sd.pxObjList);
    EXPECT_EQ(qvtest::find(r, "Device.DHCPv4.Client."), nullptr);
    EXPECT_TRUE(has(network(), "config interface 'awn8'\n\toption proto 'pppoe'\n")) << network();
    EXPECT_TRUE(has(network(), "option ifname 'eth1.100'")) << network();
}

TEST_F(WanCreate, NotAutoWANTakesTheWanSection)
{
    ASSERT_EQ(addWAN(cfg("ETH", "DHCP"), 0, 0, 0, 4), 0);
    EXPECT_TRUE(has(network(), "config interface 'wan4'\n")) << network();
    qvtest::Reply r = qvtest::toReply(sd.pxObjList);
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.cpe-SL-IPInterface-" + unit() + ".IPv4Address",
                            "X_KOMBEX_COM_Description"),
              "ETH WAN, Proto: DHCP");
    // Not the default: no flag in the stack, "false" in the reply.
    EXPECT_EQ(objects(2)[1].params[2], "20:LowerLayers=Device.Ethernet.Link.cpe-SL-EthernetLink-" + unit() + ".");
    EXPECT_EQ(qvtest::value(r, "Device.IP.Interface.", "X_KOMBEX_COM_DefaultGateway"), "false");
}

TEST_F(WanCreate, AtmOnAnExistingLink)
{
    atmGroup();
    AutoWANConnCfg c = cfg("ATM", "DHCP");
    // VPI and VCI are joined as "8/35" and matched against the DestinationAddress of the links
    // from atmGroup().
    strcpy(c.sVPI, "8");
    strcpy(c.sVCI, "35");
    addWAN(c, 0, 0, 1, 5);
    // Two links carry the destination: the last one is used, and no link is added.
    std::vector<Obj> got = objects(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "Device.Ethernet.Link.");
    // An existing link is referred to by its instance path, with the final ".", unlike a link
    // added in the same call.
    EXPECT_EQ(got[0].params[2], "244:LowerLayers=Device.ATM.Link.2.");
}

TEST_F(WanCreate, AtmOnANewLink)
{
    atmGroup();
    AutoWANConnCfg c = cfg("ATM", "DHCP");
    strcpy(c.sVPI, "0");
    strcpy(c.sVCI, "40");
    strcpy(c.sEncaps, "LLC");
    // PPPoA does not reach the new object: for this DHCP connection the expected LinkType below is
    // EoA. The encapsulation, in contrast, is taken over as configured.
    strcpy(c.sLinkType, "PPPoA");
    addWAN(c, 0, 0, 1, 5);
    const std::string n = unit();
    std::vector<Obj> got = objects(2);
    ASSERT_EQ(got.size(), 2u);
    // 0/40 matches neither existing link, so an ATM link is added below the Ethernet link. Its
    // LowerLayers is the DSL channel that atmGroup() gave the ATM WAN group.
    EXPECT_EQ(got[0], (Obj{"Device.ATM.Link.", 143, ADD,
                           {"144:Enable=true", "146:Alias=cpe-SL-ATMLink-" + n,
                            "149:LowerLayers=Device.DSL.Channel.1.", "152:DestinationAddress=0/40", "150:LinkType=EoA",
                            "153:Encapsulation=LLC", "0:Name=nas2"}}));
    // The new link is named by its alias without the final ".".
    EXPECT_EQ(got[1].params[2], "244:LowerLayers=Device.ATM.Link.cpe-SL-ATMLink-" + n);
}

TEST_F(WanCreate, AtmWithoutWanGroupsAppendsNothing)
{
    atmGroup();
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "0");
    AutoWANConnCfg c = cfg("ATM", "DHCP");
    // 1/99 matches no link, so a new one is needed, and that needs the WAN group.
    strcpy(c.sVPI, "1");
    strcpy(c.sVCI, "99");
    std::string log = logOf([&] { EXPECT_EQ(addWAN(c, 0, 0, 1, 5), -1); });
    EXPECT_TRUE(has(log, "Improper value of WAN Group NumberOfEntries [0]")) << log;
    // The failure comes before the first append, so no half-built stack is left in the request.
    EXPECT_EQ(varn_objCount(sd.pxObjList), 0u);
}

TEST_F(WanCreate, PtmAndStatic)
{
    // PTM: the fixed first PTM link, no group asked.
    addWAN(cfg("PTM", "DHCP"), 0, 0, 1, 5);
    EXPECT_EQ(objects(1)[0].params[2], "244:LowerLayers=Device.PTM.Link.1.");

    // Static: the Ethernet link and the IP interface only; the WAN add finds no addressing.
    varn_delObj(sd.pxObjList, 4, 2);
    // Here -1 comes after the stack was built, so unlike the ATM failure above the two objects
    // stay in the list.
    EXPECT_EQ(addWAN(cfg("ETH", "Static"), 0, 0, 1, 6), -1);
    // Asking for five and getting two shows that neither a DHCP client nor any reply object
    // follows.
    std::vector<Obj> got = objects(5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "Device.Ethernet.Link.");
    EXPECT_EQ(got[1].name, "Device.IP.Interface.");
}

// The default connection of a new mode takes the default route only for the configured default
// WAN mode, and only while no interface has it.
TEST_F(WanCreate, DefaultConnection)
{
    struct Case {
        const char* name;
        const char* mode;
        bool defaultExists;
        bool flagged;
    };
    // The configured default mode is ETH, as the log line checked below shows, so PTM is the
    // "other mode".
    const Case cases[] = {{"other mode", "PTM", false, false},
                          {"default mode, no default yet", "ETH", false, true},
                          {"default mode, default exists", "ETH", true, false}};
    set("Device.X_KOMBEX_COM_NwHardware.", "WANGroupNumberOfEntries", "2");
    wanGroup(2, "PTM", "ptm0", "Device.DSL.Channel.1.", "false");
    db("Device.PTM.Link.1.", {{"Enable", "true"}, {"Name", "ptm0"}, {"LowerLayers", "Device.DSL.Channel.1."}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the objects of the previous round; otherwise objects(3) would read the old stack.
        varn_delObj(sd.pxObjList, 4, 2);
        // This write stays in the host's data for later rounds, so the case that needs it must
        // come last. Placed earlier, it would take the flag from "default mode, no default yet".
        if (c.defaultExists) db("Device.IP.Interface.2.", {{"X_KOMBEX_COM_DefaultGateway", "true"}});
        ConnGrpInfo group;
        memset(&group, 0, sizeof group);
        strcpy(group.sType, "WAN");
        strcpy(group.sMode, c.mode);
        std::string log = logOf([&] { EXPECT_EQ(FN(sl_createDefConn)(&sd, &group, nullptr, 1, 1, 1), 0); });
        EXPECT_TRUE(has(log, std::string("DefWAN Mode:|ETH| Current WAN Mode:|") + c.mode + "|")) << log;
        std::vector<Obj> got = objects(3);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[2].name, "Device.DHCPv4.Client.");
        bool flagged = false;
        // Searched over all parameters, not by index, since the flag shifts the ones after it.
        for (const auto& p : got[1].params) flagged = flagged || p == "27:X_KOMBEX_COM_DefaultGateway=true";
        EXPECT_EQ(flagged, c.flagged);
        // The next free IP interface instance names the section; the request is the library's own.
        EXPECT_EQ(qvtest::value(qvtest::toReply(sd.pxObjList), "Device.X_KOMBEX_COM_NwHardware.WANConnection.",
                                "UciSection"),
                  "wan3");
        EXPECT_EQ(got[0].oper, ADD);
    }
}

// Connections and interfaces are tied by name only: ConnectionName equals the interface's Name.
// Their instance numbers differ by two (connection 1 is interface 3), so a lookup that mixed up
// the numbers would show.
class DefWAN : public Gateway {
protected:
    void SetUp() override
    {
        Gateway::SetUp();
        set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", "3");
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", {{"ConnectionName", "eth1"}, {"ConnMode", "ETH"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", {{"ConnectionName", "ptm0"}, {"ConnMode", "PTM"}});
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection.3.", {{"ConnectionName", "eth1.5"}, {"ConnMode", "ETH"}});
        set("Device.IP.", "InterfaceNumberOfEntries", "5");
        db("Device.IP.Interface.3.", {{"Name", "eth1"}});
        db("Device.IP.Interface.4.", {{"Name", "ptm0"}});
        db("Device.IP.Interface.5.", {{"Name", "eth1.5"}});
    }
};

TEST_F(DefWAN, ModeOfTheDefaultWan)
{
    // The marker text shows that a failing lookup writes neither buffer.
    char mode[128] = "untouched";
    char obj[128] = "untouched";
    EXPECT_EQ(FN(sl_getDefWANMode)(sizeof mode, mode, sizeof obj, obj), -1);
    EXPECT_STREQ(mode, "untouched");
    EXPECT_STREQ(obj, "untouched");

    // Interface 4 is named ptm0, which is connection 2, whose ConnMode is PTM.
    db("Device.IP.Interface.4.", {{"X_KOMBEX_COM_DefaultGateway", "true"}});
    EXPECT_EQ(FN(sl_getDefWANMode)(sizeof mode, mode, sizeof obj, obj), 0);
    EXPECT_STREQ(mode, "PTM");
    EXPECT_STREQ(obj, "Device.IP.Interface.4.");

    // A default interface without a WAN connection entry leaves the mode as it was.
    db("Device.IP.Interface.4.", {{"Name", "dsl9"}});
    // The result is still 0 in this case, so the return code alone does not tell whether mode was
    // written; only the preset content does.
    strcpy(mode, "kept");
    EXPECT_EQ(FN(sl_getDefWANMode)(sizeof mode, mode, sizeof obj, obj), 0);
    EXPECT_STREQ(mode, "kept");
}

TEST_F(DefWAN, LastConnectionOfAMode)
{
    struct Case {
        const char* count;
        const char* mode;
        int rc;
        const char* out;
    };
    // The entry count limits the search. With 3, the last ETH entry is eth1.5 on interface 5; with
    // 2, that entry is out of reach and eth1 on interface 3 is found. 32767 is the highest count
    // accepted here, and 32768 is refused like 0.
    const Case cases[] = {{"3", "ETH", 0, "Device.IP.Interface.5."}, {"3", "PTM", 0, "Device.IP.Interface.4."},
                          {"32767", "ETH", 0, "Device.IP.Interface.5."}, {"3", "ATM", -1, ""},
                          {"0", "ETH", -1, ""},   {"32768", "ETH", -1, ""},
                          {"2", "ETH", 0, "Device.IP.Interface.3."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " " + c.mode);
        set("Device.X_KOMBEX_COM_NwHardware.", "WANConnectionNumberOfEntries", c.count);
        // Cleared for each case, so an empty string after -1 means that nothing was written.
        char out[128] = {0};
        EXPECT_EQ(FN(sl_getLastWANByMode)(c.mode, out), c.rc);
        EXPECT_STREQ(out, c.out);
    }
}

}  // namespace
