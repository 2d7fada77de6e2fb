// WAN device and section names, the next IP index and the VLAN type check, through the built .so.
#include <cstring>
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_conninfo.h"
#include "sl_naming.h"

namespace {

using qvtest::Params;

// Checks how WAN device names, section names and the next IP index are derived, by calling
// functions of the built library against a simulated host database. buildStacks fills that
// database with nine connections over different lower layers, and the name tests compare two
// routes to the same device name: asking by connection name, and walking down from the IP
// interface and composing the name from the parts found. Other tests replace the host's read
// function to change the order or the names in the list it returns, and must put it back before
// going on.
class Naming : public qvtest::Fixture {
protected:
    // One database holding every stack of the table; each connection is an IP interface.
    void buildStacks()
    {
        hardware(4, 0, "true", 9);
        // The last argument shows up in the results as the MACVLAN flag: connections over group 1
        // have none, those over groups 2 and 3 do. Group 4 sets it too, yet its routed ATM
        // connections must come out without one.
        wanGroup(1, "ETH", "eth1", "Device.Ethernet.Interface.1.", "false");
        wanGroup(2, "ETHM", "eth1", "Device.Ethernet.Interface.2.", "true");
        wanGroup(3, "BOND", "bond-bond0", "Device.Ethernet.Interface.3.", "true");
        wanGroup(4, "ATM", "nas0", "Device.DSL.Channel.1.", "true");

        ethLink(1, "Device.Ethernet.Interface.1.");
        ethLink(2, "Device.Ethernet.Interface.2.");
        ethLink(3, "Device.Ethernet.Interface.3.");
        ethLink(4, "Device.ATM.Link.1.");
        ethLink(5, "Device.ATM.Link.2.");
        atmLink(1, "nas0", "IPoA", "Device.DSL.Channel.1.");
        atmLink(2, "", "PPPoA", "Device.DSL.Channel.1.");
        // Terminations 1 and 2 share link and VLAN id and differ in the TPID alone: 33024 is
        // 0x8100, 802.1Q, and gives eth1.100, while 34984 is 0x88a8, 802.1ad, and gives eth1-100.
        vlan(1, "Device.Ethernet.Link.1.", "100", "33024");
        vlan(2, "Device.Ethernet.Link.1.", "100", "34984");
        vlan(3, "Device.Ethernet.Link.2.", "100", "33024");
        vlan(4, "Device.Ethernet.Link.3.", "5", "33024");
        vlan(5, "Device.Ethernet.Link.4.", "7", "33024");
        vlan(6, "Device.Ethernet.Link.5.", "8", "34984");
        ppp(1, "Device.Ethernet.VLANTermination.6.");

        // Each row holds the connection name, the object below its IP interface and its section.
        // The section ends up in MACVLAN names, as in eth1_wan2.
        const char* conns[][3] = {
            {"c_plain", "Device.Ethernet.Link.1.", "wan1"},
            {"c_q", "Device.Ethernet.VLANTermination.1.", "wan2"},
            {"c_ad", "Device.Ethernet.VLANTermination.2.", "wan2"},
            {"c_mv", "Device.Ethernet.Link.2.", "wan2"},
            {"c_qmv", "Device.Ethernet.VLANTermination.3.", "wan2"},
            {"c_bond", "Device.Ethernet.Link.3.", "wan2"},
            {"c_bondq", "Device.Ethernet.VLANTermination.4.", "wan2"},
            {"c_ipoa", "Device.Ethernet.VLANTermination.5.", "wan3"},
            {"c_pppoa", "Device.PPP.Interface.1.", "wan4"},
        };
        int i = 1;
        for (const auto& c : conns) {
            // The same number serves the IP interface and the WAN connection, so the first row
            // becomes Device.IP.Interface.1. and the order of the rows matters to the tests.
            ipIface(i, c[0], c[1]);
            wanConn(i, c[0], c[2]);
            i++;
        }
        // Has to agree with the number of rows above.
        db("Device.IP.", {{"InterfaceNumberOfEntries", "9"}});
    }
};

using AllNamesFn = decltype(sl_getAllWANIfNames);
using IfaceNameFn = decltype(sl_getWANIfaceName);
using ConnInfoFn = decltype(sl_getConnInfoFromDBConfig);

// Without MACVLAN the name is the base, joined to the id by a dot for 8021q or a dash for anything
// else. With MACVLAN the parts are joined by underscores and the section comes last; a leading
// bond-bond shrinks to bnd there, so bond-bond0 gives bnd0_5_wan2 while plain bond0 stays as it
// is.
TEST_F(Naming, WANIfaceNameForms)
{
    struct Case {
        uint8_t vlan;
        int32_t id;
        const char* type;
        uint8_t macvlan;
        const char* base;
        const char* out;
    };
    const Case cases[] = {
        {0, 100, "8021q", 0, "eth1", "eth1"},
        {1, 100, "8021q", 0, "eth1", "eth1.100"},
        {1, 100, "8021ad", 0, "eth1", "eth1-100"},
        {1, 100, "", 0, "eth1", "eth1-100"},       // only exactly "8021q" gives the dotted form
        {1, 100, "8021Q", 0, "eth1", "eth1-100"},
        {0, 100, "8021q", 1, "eth1", "eth1_wan2"},
        {1, 100, "8021ad", 1, "eth1", "eth1_100_wan2"},  // the type plays no part with MACVLAN
        {0, 5, "8021q", 1, "bond-bond0", "bnd0_wan2"},
        {1, 5, "8021q", 1, "bond-bond0", "bnd0_5_wan2"},
        {1, 5, "8021q", 0, "bond-bond0", "bond-bond0.5"},  // the bond rule is for MACVLAN names only
        {0, 5, "8021q", 1, "bond0", "bond0_wan2"},
    };
    auto* fn = sym<IfaceNameFn>("sl_getWANIfaceName");
    for (const Case& c : cases) {
        char out[128] = "old";
        fn(c.vlan, c.id, c.type, c.macvlan, "wan2", c.base, out);
        EXPECT_STREQ(out, c.out) << c.base << " vlan " << int(c.vlan) << " macvlan " << int(c.macvlan);
    }
    // A name that does not fit is no name.
    std::string longBase(125, 'e');
    char out[128] = "old";
    // 125 characters and .100 make 129, too many for the 128 byte buffer. The output is emptied,
    // so neither the old content nor a shortened name can be taken for a device.
    fn(1, 100, "8021q", 0, "wan2", longBase.c_str(), out);
    EXPECT_STREQ(out, "");
}

TEST_F(Naming, AllWANIfNamesPerStack)
{
    buildStacks();
    struct Case {
        const char* conn;
        uint8_t vlan;
        const char* vlanName;
        uint8_t macvlan;
        const char* macvlanName;
        const char* base;
        const char* device;  // the connection's own device, from the walk; null where not asked
    };
    const Case cases[] = {
        {"c_plain", 0, "", 0, "", "eth1", "eth1"},
        {"c_q", 1, "eth1.100", 0, "", "eth1", "eth1.100"},
        {"c_ad", 1, "eth1-100", 0, "", "eth1", "eth1-100"},
        {"c_mv", 0, "", 1, "eth1_wan2", "eth1", "eth1_wan2"},
        {"c_qmv", 1, "eth1.100", 1, "eth1_100_wan2", "eth1", "eth1_100_wan2"},
        {"c_bond", 0, "", 1, "bnd0_wan2", "bond-bond0", "bnd0_wan2"},
        {"c_bondq", 1, "bond-bond0.5", 1, "bnd0_5_wan2", "bond-bond0", "bnd0_5_wan2"},
        // Routed ATM: neither VLAN nor MACVLAN, whatever the lower layers say.
        {"c_ipoa", 0, "", 0, "", "nas0", nullptr},
        {"c_pppoa", 0, "", 0, "", "", nullptr},
    };
    // Repeats the section column of buildStacks in the same order. The index i runs through this
    // array and the cases together, so a row added in one place is needed in all three.
    const char* sections[] = {"wan1", "wan2", "wan2", "wan2", "wan2", "wan2", "wan2", "wan3", "wan4"};
    auto* all = sym<AllNamesFn>("sl_getAllWANIfNames");
    auto* walk = sym<ConnInfoFn>("sl_getConnInfoFromDBConfig");
    auto* name = sym<IfaceNameFn>("sl_getWANIfaceName");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conn);
        // 9 is neither on nor off, so a flag that reads 0 afterwards was really written.
        uint8_t vlan = 9, macvlan = 9;
        char vlanName[128] = "old", macvlanName[128] = "old", base[128] = "old";
        EXPECT_EQ(all(c.conn, &vlan, vlanName, &macvlan, macvlanName, base), 0);
        EXPECT_EQ(vlan, c.vlan);
        EXPECT_STREQ(vlanName, c.vlanName);
        EXPECT_EQ(macvlan, c.macvlan);
        EXPECT_STREQ(macvlanName, c.macvlanName);
        EXPECT_STREQ(base, c.base);
        if (c.device != nullptr) {
            // Interfaces are numbered from 1 and the cases from 0, hence i + 1.
            const auto* obj = pravex::findObject(host, "Device.IP.Interface." + std::to_string(i + 1) + ".");
            ASSERT_NE(obj, nullptr);
            char l1[128] = "", type[128] = "", b[128] = "", mac[32] = "";
            uint8_t link = 0, v = 0, mv = 0, clone = 0;
            int32_t id = -1;
            // The second route to the name: the walk starts at the interface's LowerLayers and
            // delivers the VLAN id and type, the MACVLAN flag and the base, which are all that the
            // naming call below needs besides the section.
            ASSERT_EQ(walk(obj->param("LowerLayers")->value.c_str(), 1, nullptr, l1, &link, &v, &id, type, &mv, b,
                           &clone, mac),
                      0);
            char dev[128] = "";
            name(v, id, type, mv, sections[i], b, dev);
            // The device is the topmost layer: c_qmv has the VLAN name eth1.100, but its own
            // device is eth1_100_wan2.
            EXPECT_STREQ(dev, c.device);
        }
        i++;
    }
}

TEST_F(Naming, AllWANIfNamesUnknownConnectionClearsOutputs)
{
    buildStacks();
    // The outputs start as a believable earlier answer, so a failed call that left them alone
    // would be caught.
    uint8_t vlan = 1, macvlan = 1;
    char vlanName[128] = "eth1.100", macvlanName[128] = "eth1_wan2", base[128] = "eth1";
    EXPECT_EQ(sym<AllNamesFn>("sl_getAllWANIfNames")("nosuch", &vlan, vlanName, &macvlan, macvlanName, base), -1);
    EXPECT_EQ(vlan, 0);
    EXPECT_EQ(macvlan, 0);
    EXPECT_STREQ(vlanName, "");
    EXPECT_STREQ(macvlanName, "");
    EXPECT_STREQ(base, "");
}

// Reads the database through the host, then swaps the names of the 2nd and 3rd IP interface, so
// that the list comes in an order other than the instance order the host keeps.
int swappedIPRead(ObjList* list, char* info, const char* path, uint32_t mode, ...)
{
    // The arguments after mode are not passed on; the host gets a single null pointer in their
    // place.
    int rc = pravex::slotGetValueFromDb(list, info, path, mode, (const char*)nullptr);
    ObjList* found[3] = {nullptr, nullptr, nullptr};
    int n = 0;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink && n < 3; l = l->pxNext)
        if (VARN_OBJ_OF(l)->unObjId == 11) found[n++] = VARN_OBJ_OF(l);
    // With fewer than three interfaces the list stays as read. Otherwise just the names trade
    // places, while nodes, ids and parameters stay where they are. Each copy moves sizeof tmp
    // bytes, so tmp must not be larger than sObjName.
    if (n == 3) {
        char tmp[256];
        memcpy(tmp, found[1]->sObjName, sizeof tmp);
        memcpy(found[1]->sObjName, found[2]->sObjName, sizeof tmp);
        memcpy(found[2]->sObjName, tmp, sizeof tmp);
    }
    return rc;
}

// Reads the database through the host; the IP interface 9 comes without an instance number.
int unnumberedLastIPRead(ObjList* list, char* info, const char* path, uint32_t mode, ...)
{
    int rc = pravex::slotGetValueFromDb(list, info, path, mode, (const char*)nullptr);
    // The name is compared without a trailing dot, the form in which the host lists it. The
    // replacement has the same length and therefore fits.
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext)
        if (VARN_OBJ_OF(l)->unObjId == 11 && strcmp(VARN_OBJ_OF(l)->sObjName, "Device.IP.Interface.9") == 0)
            strcpy(VARN_OBJ_OF(l)->sObjName, "Device.IP.Interface.x");
    return rc;
}

// The index is one more than the number of the last interface in the list, not of the highest: 1,
// 4, 9 gives 10, but 1, 9, 4 gives 5 although 9 is taken. A last name without a number gives -1.
TEST_F(Naming, NextIPIndexFollowsTheLastListedInterface)
{
    auto* next = sym<decltype(sl_getNextIPIndex)>("sl_getNextIPIndex");
    ipIface(1, "br-lan", "");
    ipIface(4, "eth1", "");
    ipIface(9, "eth2", "");
    db("Device.IP.", {{"InterfaceNumberOfEntries", "3"}});
    EXPECT_EQ(next(), 10);

    host.table.getValueFromDb = swappedIPRead;  // .1, .9, .4
    EXPECT_EQ(next(), 5);
    host.table.getValueFromDb = pravex::slotGetValueFromDb;

    host.table.getValueFromDb = unnumberedLastIPRead;
    EXPECT_EQ(next(), -1);
    host.table.getValueFromDb = pravex::slotGetValueFromDb;

    // Three interfaces exist. A count of zero, an empty one, and counts above what the list holds
    // are all refused, even 4, which is off by just one.
    for (const char* count : {"0", "32767", "", "4"}) {
        set("Device.IP.", "InterfaceNumberOfEntries", count);
        EXPECT_EQ(next(), -1) << "count " << count;
    }
}

TEST_F(Naming, NextUCISection)
{
    auto* section = sym<decltype(sl_nextUCISection)>("sl_nextUCISection");
    std::string err;
    ObjList* req = pravex::buildObjList(host,
                                        {{"Device.Ethernet.Link.3.", 1, {}},
                                         {"Device.IP.Interface.7.", 1, {{"LowerLayers", "Device.Ethernet.Link.3."}}}},
                                        err);
    ASSERT_NE(req, nullptr) << err;
    ObjList* noIP = pravex::buildObjList(host, {{"Device.Ethernet.Link.3.", 1, {}}}, err);
    ASSERT_NE(noIP, nullptr) << err;
    ObjList* unnumbered =
        pravex::buildObjList(host, {{"Device.IP.Interface.7.", 1, {{"LowerLayers", "Device.Ethernet.Link.3."}}}}, err);
    ASSERT_NE(unnumbered, nullptr) << err;
    // The name is spoiled after building, so the list has an IP interface object that yields no
    // number.
    strcpy(VARN_OBJ_OF(unnumbered->xLink.pxNext)->sObjName, "Device.IP.Interface.x.");
    struct Case {
        ObjList* list;
        uint32_t flags;
        int32_t index;
        const char* out;
    } cases[] = {
        {req, 0x1, 4, "wan4"},
        {req, 0x3, 4, "awn4"},
        {req, 0x2, 4, "wan7"},  // AutoWAN without "made by the library" is a management request
        {req, 0x0, -1, "wan7"},
        {noIP, 0x0, -1, "wan-1"},
        {unnumbered, 0x0, -1, "wan-1"},
    };
    // Bit 0x1 makes the index argument the number, and 0x2 along with it changes the prefix to
    // awn. Without 0x1 the number comes from the IP interface in the request, here 7, and the
    // index is ignored. Where no number is found the section reads wan-1 and the result is still
    // 0.
    for (const Case& c : cases) {
        char out[128] = "old";
        EXPECT_EQ(section(c.list, c.flags, c.index, out), 0);
        EXPECT_STREQ(out, c.out) << "flags " << c.flags;
    }

    // A connection of the library itself: the next free instance names its section.
    ipIface(1, "br-lan", "");
    ipIface(4, "eth1", "");
    db("Device.IP.", {{"InterfaceNumberOfEntries", "2"}});
    // Interfaces 1 and 4 give index 5. The request still names Interface.7, which must not matter
    // with flag 0x1.
    int index = sym<decltype(sl_getNextIPIndex)>("sl_getNextIPIndex")();
    char out[128] = "";
    EXPECT_EQ(section(req, 0x1, index, out), 0);
    EXPECT_STREQ(out, "wan5");
    // The lists were built by this test, so it also deletes them.
    varn_delObj(req, 4, 3);
    varn_delObj(noIP, 4, 3);
    varn_delObj(unnumbered, 4, 3);
}

// A path counts as ATM once it reaches Device.ATM.Link; the instance number is not needed, but
// Device.ATM. alone is too short.
TEST_F(Naming, IsATMWAN)
{
    auto* atm = sym<decltype(sl_isATMWAN)>("sl_isATMWAN");
    EXPECT_EQ(atm("Device.ATM.Link.1."), 1);
    EXPECT_EQ(atm("Device.ATM.Link"), 1);
    EXPECT_EQ(atm("Device.ATM."), 0);
    EXPECT_EQ(atm("Device.PTM.Link.1."), 0);
}

TEST_F(Naming, VLANTypeCheck)
{
    auto* check = sym<decltype(sl_validateVLANType)>("sl_validateVLANType");
    char msg[256] = "";
    // No termination at all: the read fails and the VLAN may be made.
    EXPECT_EQ(check(100, "eth1", "8021q", sizeof msg, msg), 0);

    // The names follow the two VLAN forms, a dash for 802.1ad and a dot for 802.1Q. A request for
    // the other type must still find them: id 100 on eth1 as 8021q meets eth1-100.
    db("Device.Ethernet.VLANTermination.1.", {{"Name", "eth1-100"}, {"TPID", "34984"}});
    db("Device.Ethernet.VLANTermination.2.", {{"Name", "eth2.200"}, {"TPID", "33024"}});
    struct Case {
        int32_t id;
        const char* base;
        const char* type;
        int rc;
        const char* msg;
    } cases[] = {
        {100, "eth1", "8021q", -1, "Improper VLAN Type provided for existing VLAN [100 0n eth1]; Correct Value - 8021ad"},
        {100, "eth1", "8021ad", 0, ""},  // the same type as the existing one
        {101, "eth1", "8021q", 0, ""},
        {200, "eth2", "8021ad", -1, "Improper VLAN Type provided for existing VLAN [200 0n eth2]; Correct Value - 8021q"},
        {200, "eth2", "8021q", 0, ""},
    };
    for (const Case& c : cases) {
        char out[256] = "";
        EXPECT_EQ(check(c.id, c.base, c.type, sizeof out, out), c.rc) << c.base << " " << c.id << " " << c.type;
        // An accepted VLAN must leave the message empty; a refused one names the type already in
        // use.
        EXPECT_STREQ(out, c.msg);
    }
    // The same termination with an 802.1Q TPID accepts a new 802.1Q VLAN.
    set("Device.Ethernet.VLANTermination.1.", "TPID", "33024");
    // The name is still eth1-100, so it is the TPID and not the form of the name that decides the
    // existing type.
    EXPECT_EQ(check(100, "eth1", "8021q", sizeof msg, msg), 0);
}

}  // namespace
