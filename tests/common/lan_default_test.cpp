// The default LAN: its object stack in the request and its "lan" section.
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "capture.h"
#include "qv_fixture.h"
#include "sl_lan_default.h"

namespace {

// The call's number differs between C libraries; every alias must carry the same one.
std::string withoutNumber(const std::string& dump)
{
    // The first group is the part of the alias that is kept, the second the number that varies.
    static const std::regex alias("cpe-SL-([A-Za-z0-9]+)-([0-9]+)");
    std::set<std::string> numbers;
    for (std::sregex_iterator it(dump.begin(), dump.end(), alias), end; it != end; ++it) numbers.insert((*it)[2]);
    // Fails for differing numbers, and also when the dump holds no alias at all, since the set is
    // then empty.
    EXPECT_EQ(numbers.size(), 1u) << dump;
    return std::regex_replace(dump, alias, "cpe-SL-$1-N");
}

// Builds the hardware description that sl_addLAN reads and runs it on an empty request, so the
// objects found there afterwards come from the call. Results are compared with golden files, or
// with an empty trace where nothing may happen.
class DefaultLan : public qvtest::Fixture {
protected:
    // Each group is L1 object name, Enable and interface name, in that order. The count is passed
    // separately and has to be kept in step with the groups by the caller.
    ObjList* hardware(const char* count, const std::vector<std::vector<const char*>>& groups)
    {
        std::vector<pravex::RequestObject> objs = {
            {"Device.X_KOMBEX_COM_NwHardware.", 4, {{"LANGroupNumberOfEntries", count}}}};
        int i = 1;
        for (const auto& g : groups)
            objs.push_back({"Device.X_KOMBEX_COM_NwHardware.LANGroup." + std::to_string(i++) + ".", 4,
                            {{"L1ObjectName", g[0]}, {"Enable", g[1]}, {"InterfaceName", g[2]}}});
        return list(objs);
    }
    int addLAN(ObjList* hw, const char* mode)
    {
        req.pxObjList = list({});
        return sym<decltype(sl_addLAN)>("sl_addLAN")(&req, hw, mode);
    }
    SlData req{};
};

TEST_F(DefaultLan, TwoGroupsOneDisabled)
{
    ObjList* hw = hardware("3", {{"Device.Ethernet.Interface.1.", "true", "eth0"},
                                 {"Device.Ethernet.Interface.2.", "false", "eth1"},
                                 {"Device.Ethernet.Interface.3.", "1", "eth2"}});
    // The message about the disabled group is looked for on stdout, so logging is raised for the
    // call and set back afterwards.
    setLog(6, 2);
    qvtest::StdoutCapture cap;
    cap.start();
    EXPECT_EQ(addLAN(hw, "ETH"), 0);
    std::string out = cap.stop();
    setLog(1, 1);
    EXPECT_NE(out.find("L1 Object Device.Ethernet.Interface.2. is disabled"), std::string::npos) << out;
    expectGolden("lan_default.txt", withoutNumber(qvtest::dump(req.pxObjList)) + transcript());
}

TEST_F(DefaultLan, NoGroupsStillWritesTheBridge)
{
    EXPECT_EQ(addLAN(hardware("0", {}), "ETH"), -1);
    // The call returns -1, yet its objects and transcript are still compared: this failure does
    // not mean that nothing was written.
    expectGolden("lan_default_no_groups.txt", withoutNumber(qvtest::dump(req.pxObjList)) + transcript());
}

TEST_F(DefaultLan, OnlyEthernetLans)
{
    setLog(3, 2);
    qvtest::StdoutCapture cap;
    cap.start();
    EXPECT_EQ(addLAN(hardware("1", {{"Device.PTM.Link.1.", "true", "ptm0"}}), "PTM"), -1);
    std::string out = cap.stop();
    setLog(1, 1);
    EXPECT_NE(out.find("ConnMode is [PTM], Only ETH-LAN is supported"), std::string::npos) << out;
    // The mode is refused before any work: no object is added and the trace stays empty.
    EXPECT_EQ(varn_objCount(req.pxObjList), 0u);
    EXPECT_EQ(trace(), "");
}

TEST_F(DefaultLan, GroupTextsThatDoNotFitEndTheCall)
{
    // Nine names of 15 characters and their separators outgrow the 127 characters of a text.
    std::vector<std::vector<const char*>> groups(9, {"Device.Ethernet.Interface.1.", "true", "abcdefghijklmno"});
    // The names alone take 9 * 15 = 135 characters, already more than 127 before any separator.
    EXPECT_EQ(addLAN(hardware("9", groups), "ETH"), -1);
    EXPECT_TRUE(host.uciCommits.empty());
}

}  // namespace
