// Deleting one option of a section: when the host does not take the option's pair, the entry
// left holds only the package and the section, which would delete the whole section. Such an
// entry is never committed, and the writer says it failed.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "qv_fixture.h"
#include "sl_checks.h"
#include "sl_config_ip.h"
#include "sl_config_ppp.h"

namespace {

// The array reference lets the compiler deduce N as the field's own size, so snprintf() cuts a
// longer value at N - 1 characters and still ends it with a zero. A plain char pointer does not
// bind here.
template <size_t N>
void put(char (&field)[N], const char* value)
{
    snprintf(field, N, "%s", value);
}

// "wan1" already holds a metric and a default route, and "lan" two addresses, so a delete that
// went wrong has something to lose in either section.
const char kNetwork[] =
    "config interface 'lan'\n"
    "\toption proto 'static'\n"
    "\tlist ip6addr 'fd00::1/64'\n"
    "\tlist ip6addr 'fd00::2/64'\n"
    "\n"
    "config interface 'wan1'\n"
    "\toption proto 'dhcp'\n"
    "\toption metric '7'\n"
    "\toption defaultroute '0'\n";

class UciDelete : public qvtest::Fixture {
public:  // the case table calls these
    using qvtest::Fixture::sym;
    // Shared by the cases: the loop zeroes it and sets cmn.ifname before each run, so a lambda
    // fills in just the fields its own writer needs.
    NwCfg cfg{};
};

TEST_F(UciDelete, ARefusedOptionPairDeletesNothing)
{
    struct Case {
        const char* name;
        std::function<int(UciDelete&)> run;
        int result;  // 1: the writer has no result
    } cases[] = {
        {"LAN IPv6 address", [](UciDelete& f) { return f.FN(sl_delLANIPv6Address)("lan", "fd00::1/64"); }, -1},
        {"DHCP writer, metric",
         [](UciDelete& f) {
             put(f.cfg.dhcp.metric, "3");
             return f.FN(sl_setConfigDhcp)("wan1", &f.cfg, 1);
         },
         -1},
        {"DHCP writer, no default route",
         [](UciDelete& f) {
             put(f.cfg.dhcp.metric, "999");
             return f.FN(sl_setConfigDhcp)("wan1", &f.cfg, 1);
         },
         -1},
        {"auto writer",
         [](UciDelete& f) {
             put(f.cfg.autoip.metric, "3");
             return f.FN(sl_setConfigAuto)("wan1", &f.cfg, 1);
         },
         -1},
        {"static writer",
         [](UciDelete& f) {
             put(f.cfg.staticip.ipaddr, "10.0.0.2");
             put(f.cfg.staticip.netmask, "255.255.255.0");
             put(f.cfg.staticip.metric, "3");
             // The result is not looked at here. The lambda returns 1 to match the table, which
             // leaves this case to the file and commit checks of the loop.
             f.FN(sl_setConfigStatic)("wan1", &f.cfg, 1);
             return 1;
         },
         1},
        {"PPPoE writer",
         [](UciDelete& f) {
             put(f.cfg.pppoe.metric, "3");
             return f.FN(sl_setConfigPPPoE)("wan1", &f.cfg, 1);
         },
         -1},
        {"PPPoA writer",
         [](UciDelete& f) {
             put(f.cfg.pppoa.metric, "3");
             return f.FN(sl_setConfigPPPoA)("wan1", &f.cfg, 1);
         },
         -1},
        {"bridged writer",
         [](UciDelete& f) {
             put(f.cfg.bridged.metric, "3");
             return f.FN(sl_setConfigBridgedAdd)("wan1", &f.cfg, "lan", "eth0 eth1", 1);
         },
         -1},
        {"bridged writer at INIT",
         [](UciDelete& f) {
             put(f.cfg.bridged.metric, "3");
             f.FN(sl_setConfigBridgedInit)("wan1", &f.cfg, 1);
             return 1;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // File, configuration and commit list are reset and the refusal is armed again for each
        // case, so no case rests on what an earlier one left.
        writeFile("etc/config/network", kNetwork);
        memset(&cfg, 0, sizeof cfg);
        put(cfg.cmn.ifname, "eth1");
        host.uciCommits.clear();
        refuseUciDel("option");
        EXPECT_EQ(c.run(*this), c.result);
        // The whole text is compared, so a lost section shows just as a single lost option does.
        EXPECT_EQ(network(), kNetwork);
        EXPECT_TRUE(host.uciCommits.empty());
    }
}

}  // namespace
