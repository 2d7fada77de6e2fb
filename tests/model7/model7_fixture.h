// Connection stacks in the host database, for the naming, walk and check tests.
#ifndef QV_MODEL7_FIXTURE_H
#define QV_MODEL7_FIXTURE_H

#include <string>

#include "so_fixture.h"

namespace qvtest {

// Stores interface stacks in the host database, one helper for each kind of object. A helper
// builds the object's path from the index and writes its values as plain strings. The layers are
// joined only by the LowerLayers paths a test passes in, so a test can build a broken or looping
// stack as easily as a valid one. set() changes a single value afterwards and needs the object to
// exist already.
class StackFixture : public HostFixture {
protected:
    // The base set-up comes first because call() goes into the library.
    void SetUp() override
    {
        HostFixture::SetUp();
        call(SL_OP_UNINIT);  // sets the operations table
    }

    // Changes one value of an object already in the database.
    void set(const std::string& path, const std::string& name, const std::string& value)
    {
        std::string err;
        pravex::DbObject* o = pravex::findObject(host, path);
        // A failed ASSERT returns from this helper only; the test is marked as failed but runs on.
        // It also keeps the null pointer from being dereferenced below.
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(pravex::setParam(host, *o, name, value, err)) << err;
    }

    // The counts are independent of the entries stored by the other helpers, so the caller has to
    // keep them in step. Left out, the WAN connection count is 0.
    void hardware(int wanGroups, int lanGroups, const char* macvlanEnable, int wanConns = 0)
    {
        db("Device.X_KOMBEX_COM_NwHardware.", {{"WANGroupNumberOfEntries", std::to_string(wanGroups)},
                                               {"LANGroupNumberOfEntries", std::to_string(lanGroups)},
                                               {"WANConnectionNumberOfEntries", std::to_string(wanConns)},
                                               {"MACVLANEnable", macvlanEnable}});
    }

    // macvlan is the switch of this one group, apart from the system-wide MACVLANEnable set in
    // hardware().
    void wanGroup(int i, const char* mode, const char* ifname, const char* l1, const char* macvlan,
                  const char* enable = "true", const char* linkEnable = "true")
    {
        db("Device.X_KOMBEX_COM_NwHardware.WANGroup." + std::to_string(i) + ".",
           {{"Mode", mode}, {"InterfaceName", ifname}, {"L1ObjectName", l1}, {"MACVLAN", macvlan},
            {"Enable", enable}, {"LinkEnable", linkEnable}});
    }

    void lanGroup(int i, const char* ifname, const char* l1, const char* enable = "true",
                  const char* linkEnable = "true")
    {
        db("Device.X_KOMBEX_COM_NwHardware.LANGroup." + std::to_string(i) + ".",
           {{"Mode", "ETH"}, {"InterfaceName", ifname}, {"L1ObjectName", l1}, {"Enable", enable},
            {"LinkEnable", linkEnable}});
    }

    void wanConn(int i, const char* connName, const char* section)
    {
        db("Device.X_KOMBEX_COM_NwHardware.WANConnection." + std::to_string(i) + ".",
           {{"ConnectionName", connName}, {"UciSection", section}});
    }

    void ipIface(int i, const char* name, const char* lower)
    {
        db("Device.IP.Interface." + std::to_string(i) + ".", {{"Name", name}, {"LowerLayers", lower}});
    }

    void ppp(int i, const char* lower, const char* enable = "true")
    {
        db("Device.PPP.Interface." + std::to_string(i) + ".", {{"LowerLayers", lower}, {"Enable", enable}});
    }

    // id and tpid are stored as given, without a range check, so a test can also store values that
    // are not valid numbers.
    void vlan(int i, const char* lower, const char* id, const char* tpid, const char* enable = "true")
    {
        db("Device.Ethernet.VLANTermination." + std::to_string(i) + ".",
           {{"LowerLayers", lower}, {"VLANID", id}, {"TPID", tpid}, {"Enable", enable}});
    }

    void ethLink(int i, const char* lower, const Params& more = {})
    {
        Params p = {{"LowerLayers", lower}, {"Enable", "true"}};
        // Extra values go behind the two defaults, which keeps LowerLayers and Enable first.
        p.insert(p.end(), more.begin(), more.end());
        db("Device.Ethernet.Link." + std::to_string(i) + ".", p);
    }

    void atmLink(int i, const char* name, const char* linkType, const char* lower, const char* enable = "true")
    {
        db("Device.ATM.Link." + std::to_string(i) + ".",
           {{"Name", name}, {"LinkType", linkType}, {"LowerLayers", lower}, {"Enable", enable}});
    }
};

}  // namespace qvtest

#endif
