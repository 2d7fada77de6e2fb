// How the host applies a reply to its database between calls.
#include "pravex_host.h"
#include "so_fixture.h"

namespace {

using qvtest::HostFixture;

// The new interface and link carry an alias in the instance position of their paths. Interfaces 1
// and 2 exist, so the interface becomes 3, and the first link becomes 1. The interface refers to
// the link before the link's own entry appears in the list, so its LowerLayers value can be
// settled only once the link has its number.
TEST_F(HostFixture, RepliesAddModifyAndDeleteWithAliasesResolved)
{
    db("Device.IP.Interface.1.", {{"Name", "br-lan"}});
    db("Device.IP.Interface.2.", {{"Name", "eth1"}});
    db("Device.IP.Interface.2.IPv4Address.1.", {{"IPAddress", "10.0.0.2"}});
    std::string err;
    ObjList* reply = pravex::buildObjList(
        host,
        {{"Device.IP.Interface.cpe-SL-IPInterface-1.", VARN_OBJ_ADD,
          {{"Name", "eth2"}, {"LowerLayers", "Device.Ethernet.Link.cpe-SL-EthLink-1."}}},
         {"Device.Ethernet.Link.cpe-SL-EthLink-1.", VARN_OBJ_ADD, {{"Name", "eth2"}}},
         {"Device.IP.Interface.1.", VARN_OBJ_MODIFY, {{"Enable", "true"}}},
         {"Device.IP.Interface.2.", VARN_OBJ_DELETE, {}}},
        err);
    ASSERT_NE(reply, nullptr) << err;
    auto lines = pravex::applyReply(host, reply);
    // The reply is freed before the checks, so what they read must be held by the host's database
    // and not borrowed from the list.
    varn_delObj(reply, 4, 3);
    ASSERT_NE(pravex::findObject(host, "Device.IP.Interface.3."), nullptr) << lines.size();
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.3.")->param("LowerLayers")->value,
              "Device.Ethernet.Link.1.");
    // The entry carried no Alias parameter: this value comes from the instance part of its path.
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.3.")->param("Alias")->value, "cpe-SL-IPInterface-1");
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.1.")->param("Enable")->value, "true");
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.2."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.2.IPv4Address.1."), nullptr) << "children go too";
}

// A parameter may be given by name or as # and a number. Username is looked up and gets 98, while
// #99 yields 99, and both keep the order they were given in.
TEST_F(HostFixture, RequestObjectsTakeTheirIdsFromTheSchema)
{
    std::string err;
    ObjList* l = pravex::buildObjList(host, {{"Device.PPP.Interface.3.", VARN_OBJ_MODIFY, {{"Username", "u"}, {"#99", "p"}}}}, err);
    ASSERT_NE(l, nullptr) << err;
    ObjList* o = VARN_OBJ_OF(l->xLink.pxNext);
    EXPECT_EQ(o->unObjId, 85);
    ParamList* p = VARN_PARAM_OF(o->xParamAnchor.pxNext);
    EXPECT_EQ(p->unParamId, 98);
    EXPECT_EQ(VARN_PARAM_OF(p->xLink.pxNext)->unParamId, 99);
    varn_delObj(l, 4, 3);

    // A path or parameter the schema lacks yields a null list, so there is nothing to free here.
    // For the parameter, the error text must also name it.
    EXPECT_EQ(pravex::buildObjList(host, {{"Device.Nothing.1.", VARN_OBJ_ADD, {}}}, err), nullptr);
    EXPECT_EQ(pravex::buildObjList(host, {{"Device.IP.Interface.1.", VARN_OBJ_ADD, {{"Nope", "x"}}}}, err), nullptr);
    EXPECT_NE(err.find("Nope"), std::string::npos);
}

}  // namespace

namespace {

// Two entries with the same table path are two separate adds, numbered in reply order: with
// WANGroup.1 present, DSL gets 2 and PON gets 3. The counts on the parent follow the rows: 1 + 2 =
// 3 groups and 2 - 1 = 1 connection.
TEST_F(HostFixture, RepliesAddByTablePathCreateModifiedObjectsAndKeepCounts)
{
    db("Device.X_KOMBEX_COM_NwHardware.", {{"WANGroupNumberOfEntries", "1"}, {"WANConnectionNumberOfEntries", "2"}});
    db("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", {{"Mode", "ETH"}});
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", {{"ConnectionName", "wan1"}});
    db("Device.X_KOMBEX_COM_NwHardware.WANConnection.2.", {{"ConnectionName", "wan2"}});
    std::string err;
    ObjList* reply = pravex::buildObjList(
        host,
        {{"Device.X_KOMBEX_COM_NwHardware.WANGroup.", VARN_OBJ_ADD, {{"Mode", "DSL"}}},
         {"Device.X_KOMBEX_COM_NwHardware.WANGroup.", VARN_OBJ_ADD, {{"Mode", "PON"}}},
         // answered as MODIFY although the request added it
         {"Device.IP.Interface.4.", VARN_OBJ_MODIFY, {{"Name", "eth1"}}},
         {"Device.X_KOMBEX_COM_NwHardware.WANConnection.1.", VARN_OBJ_DELETE, {}}},
        err);
    ASSERT_NE(reply, nullptr) << err;
    auto lines = pravex::applyReply(host, reply);
    varn_delObj(reply, 4, 3);
    ASSERT_NE(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANGroup.3."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANGroup.2.")->param("Mode")->value, "DSL");
    EXPECT_EQ(pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.WANGroup.3.")->param("Mode")->value, "PON");
    // A MODIFY for an absent row creates it under the instance it names. No interface was planted,
    // yet the row is 4 and not the first free number.
    ASSERT_NE(pravex::findObject(host, "Device.IP.Interface.4."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.4.")->param("Name")->value, "eth1");
    const pravex::DbObject* hw = pravex::findObject(host, "Device.X_KOMBEX_COM_NwHardware.");
    EXPECT_EQ(hw->param("WANGroupNumberOfEntries")->value, "3");
    EXPECT_EQ(hw->param("WANConnectionNumberOfEntries")->value, "1");
}

// The activate flag is combined with MODIFY by OR. The new value replaces 1500 in the database at
// once, and the deferral shows only in the returned line.
TEST_F(HostFixture, ChangesWaitingForActivationAreStored)
{
    db("Device.IP.Interface.2.", {{"Name", "eth1"}, {"MaxMTUSize", "1500"}});
    std::string err;
    ObjList* reply = pravex::buildObjList(
        host, {{"Device.IP.Interface.2.", VARN_OBJ_MODIFY | VARN_OBJ_ACTIVATE, {{"MaxMTUSize", "1400"}}}}, err);
    ASSERT_NE(reply, nullptr) << err;
    auto lines = pravex::applyReply(host, reply);
    varn_delObj(reply, 4, 3);
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.2.")->param("MaxMTUSize")->value, "1400");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "deferred, modified Device.IP.Interface.2.");
}

}  // namespace

namespace {

// Here the alias is a parameter and the path ends at the table. The references form a chain: the
// forwarding entry names the interface, which names the link. No link or interface was planted, so
// both get instance 1.
TEST_F(HostFixture, AnAddByTablePathIsNamedByItsAliasInLaterValues)
{
    std::string err;
    ObjList* reply = pravex::buildObjList(
        host,
        {{"Device.Ethernet.Link.", VARN_OBJ_ADD, {{"Alias", "cpe-SL-EthernetLink-7"}, {"Name", "eth0_1"}}},
         {"Device.IP.Interface.", VARN_OBJ_ADD,
          {{"Alias", "cpe-SL-IPInterface-7"}, {"LowerLayers", "Device.Ethernet.Link.cpe-SL-EthernetLink-7."}}},
         {"Device.Routing.Router.1.IPv4Forwarding.", VARN_OBJ_ADD,
          {{"Interface", "Device.IP.Interface.cpe-SL-IPInterface-7."}}}},
        err);
    ASSERT_NE(reply, nullptr) << err;
    pravex::applyReply(host, reply);
    varn_delObj(reply, 4, 3);
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.1.")->param("LowerLayers")->value,
              "Device.Ethernet.Link.1.");
    EXPECT_EQ(pravex::findObject(host, "Device.Routing.Router.1.IPv4Forwarding.1.")->param("Interface")->value,
              "Device.IP.Interface.1.");
}

// Objects the library adds by their table path name each other by their Alias: the host resolves
// those names once it has given the objects their instances.
TEST_F(HostFixture, TablePathAddsAreKnownByTheirAlias)
{
    // Instance 1 is taken in both tables, so the new rows must become 2 and a reference resolved
    // to the first row would be noticed.
    db("Device.IP.Interface.1.", {{"Name", "br-lan"}});
    db("Device.Ethernet.Link.1.", {{"Name", "br-lan"}});
    std::string err;
    // The interface gives its alias through parameter number 17 instead of by name, and must still
    // be found under it. The last path has the alias in its middle and no final dot; it has to end
    // up as Device.IP.Interface.2.IPv4Address.1.
    ObjList* reply = pravex::buildObjList(
        host,
        {{"Device.Ethernet.Link.", VARN_OBJ_ADD, {{"Alias", "cpe-SL-EthernetLink-7"}}},
         {"Device.IP.Interface.", VARN_OBJ_ADD,
          {{"#17", "cpe-SL-IPInterface-7"}, {"LowerLayers", "Device.Ethernet.Link.cpe-SL-EthernetLink-7."}}},
         {"Device.DHCPv4.Client.", VARN_OBJ_ADD, {{"Interface", "Device.IP.Interface.cpe-SL-IPInterface-7."}}},
         {"Device.IP.Interface.cpe-SL-IPInterface-7.IPv4Address", VARN_OBJ_ADD, {{"IPAddress", ""}}}},
        err);
    ASSERT_NE(reply, nullptr) << err;
    auto lines = pravex::applyReply(host, reply);
    varn_delObj(reply, 4, 3);
    ASSERT_NE(pravex::findObject(host, "Device.IP.Interface.2."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.IP.Interface.2.")->param("LowerLayers")->value,
              "Device.Ethernet.Link.2.");
    ASSERT_NE(pravex::findObject(host, "Device.DHCPv4.Client.1."), nullptr);
    EXPECT_EQ(pravex::findObject(host, "Device.DHCPv4.Client.1.")->param("Interface")->value, "Device.IP.Interface.2.");
    EXPECT_NE(pravex::findObject(host, "Device.IP.Interface.2.IPv4Address.1."), nullptr);
}

}  // namespace
