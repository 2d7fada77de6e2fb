/*
 * Fills the test database with DNS relay, client and LAN objects, builds requests for a direct
 * service call, and checks generated configuration by running the real programs on it. A dhcp text
 * is parsed, its first dnsmasq section becomes a list of command-line options, and dnsmasq judges
 * them by its exit status; a ripd text goes to vtysh through a file. Requests made by a test stay
 * in a list the fixture owns until its tear-down.
 */
#include "svc_fixture.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "qvuci.h"

namespace svc {

// An empty argv, or a pipe or fork that fails, leaves the status at -1, and so does a child ended
// by a signal. If execv fails the child leaves with 127, so the caller sees 127 and not -1.
// argv[0] must be a path, since execv does not search PATH.
Run runProgram(const std::vector<std::string>& argv)
{
    Run r;
    int fds[2];
    if (argv.empty() || pipe(fds) != 0) return r;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return r;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its write end, or read() would never report end of file. The output is
    // drained before waitpid because a child that fills the pipe would block and never exit.
    close(fds[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    return r;
}

std::string findProgram(const char* name)
{
    std::string dirs = "/usr/sbin:/sbin:/usr/bin:/bin";
    // PATH comes first and the fixed directories after it, so programs in sbin are found even when
    // a user's PATH lacks them. Empty pieces are skipped: "/a::/b" tries /a, then /b, then the
    // fixed four.
    if (const char* path = getenv("PATH")) dirs = std::string(path) + ":" + dirs;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string full = dir + "/" + name;
        if (!dir.empty() && access(full.c_str(), X_OK) == 0) return full;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return "";
}

namespace {

const qvuci::Section* firstDnsmasq(const qvuci::Package& pkg)
{
    for (const auto& s : pkg.sections)
        if (s.type == "dnsmasq") return &s;
    return nullptr;
}

}  // namespace

std::vector<std::string> dnsmasqOptions(const std::string& dhcpText, std::string& err)
{
    // The options dnsmasq itself takes for each UCI option the gateway's dnsmasq section may hold.
    static const std::map<std::string, std::string> kValued = {
        {"user", "--user="},          {"leasefile", "--dhcp-leasefile="}, {"resolvfile", "--resolv-file="},
        {"dhcpscript", "--dhcp-script="}, {"port", "--port="},           {"interface", "--interface="},
        {"listenaddress", "--listen-address="},
    };
    static const std::map<std::string, std::string> kSwitches = {
        {"domainneeded", "--domain-needed"}, {"boguspriv", "--bogus-priv"},  {"expandhosts", "--expand-hosts"},
        {"nonwildcard", "--bind-dynamic"},  {"authoritative", "--dhcp-authoritative"},
    };
    std::vector<std::string> out;
    qvuci::Package pkg;
    qvuci::Error e;
    if (!qvuci::parse(dhcpText, "dhcp", pkg, e)) {
        err = "dhcp does not parse: " + e.text();
        return out;
    }
    const qvuci::Section* s = firstDnsmasq(pkg);
    if (s == nullptr) {
        err = "no dnsmasq section";
        return out;
    }
    // Options with a value give one argument per value, so two interface values give two
    // --interface= arguments. A name in neither map sets err but the loop goes on, so out still
    // holds the known options and err names the last unknown one.
    for (const auto& o : s->options) {
        if (auto v = kValued.find(o.name); v != kValued.end()) {
            for (const auto& value : o.values) out.push_back(v->second + value);
        } else if (auto sw = kSwitches.find(o.name); sw != kSwitches.end()) {
            // A switch is passed only for the single value "1"; with another value it is left out
            // without an error.
            if (o.values.size() == 1 && o.values[0] == "1") out.push_back(sw->second);
        } else {
            err = "no dnsmasq form for option " + o.name;
        }
    }
    return out;
}

std::vector<std::string> lines(const Reply& r)
{
    std::vector<std::string> out;
    for (const auto& o : r) {
        std::string op = o.oper == VARN_OBJ_ADD ? "ADD" : o.oper == VARN_OBJ_DELETE ? "DELETE"
                                                        : o.oper == VARN_OBJ_MODIFY ? "MODIFY"
                                                                                    : std::to_string(o.oper);
        std::string l = op + " " + o.name;
        if (o.flags != 0) {
            char hex[16];
            snprintf(hex, sizeof hex, "0x%x", o.flags);
            l += std::string(" flags=") + hex;
        }
        for (const auto& p : o.params) l += " " + p.first + "=" + p.second;
        out.push_back(l);
    }
    return out;
}

void Fixture::relay(const char* enable, const char* status)
{
    db("Device.DNS.Relay.", {{"Enable", enable}, {"Status", status}});
    db("Device.DNS.Client.", {{"Enable", enable}, {"Status", status}});
}

void Fixture::tableEntry(bool fwd, int i, const char* enable, const char* status, const char* server, const char* iface,
                    const char* type)
{
    const std::string table = fwd ? "Device.DNS.Relay.Forwarding." : "Device.DNS.Client.Server.";
    db(table + std::to_string(i) + ".",
       {{"Enable", enable}, {"Status", status}, {"DNSServer", server}, {"Interface", iface}, {"Type", type}});
    // The relay counts the instances of the later object it reads, the client's servers.
    const char* count = fwd ? "ForwardNumberOfEntries" : "ServerNumberOfEntries";
    pravex::DbObject* parent = pravex::findObject(host, fwd ? "Device.DNS.Relay." : "Device.DNS.Client.");
    ASSERT_NE(parent, nullptr);
    // Counts the rows themselves, not objects below them: the first dot after the table's path
    // must be the last character. "Device.DNS.Relay.Forwarding.2." counts, a path going on after
    // "2." does not.
    int n = 0;
    for (const auto& o : host.db)
        if (o.path.rfind(table, 0) == 0 && o.path.find('.', table.size()) == o.path.size() - 1) n++;
    set(parent->path, count, std::to_string(n));
}

void Fixture::lanAddress(const char* ip) { db("Device.IP.Interface.1.IPv4Address.1.", {{"IPAddress", ip}}); }

std::vector<std::string> Fixture::dnsmasqList(const char* option) const
{
    qvuci::Package pkg;
    qvuci::Error e;
    // Failures come back as one marked element, so a comparison in a test fails with the reason
    // visible; an empty list means that the option is missing or has no values.
    if (!qvuci::parse(dhcp(), "dhcp", pkg, e)) return {"<unreadable: " + e.text() + ">"};
    const qvuci::Section* s = firstDnsmasq(pkg);
    if (s == nullptr) return {"<no section>"};
    const qvuci::Option* o = s->option(option);
    return o != nullptr ? o->values : std::vector<std::string>{};
}

SlData* Fixture::newRequest(const std::vector<pravex::RequestObject>& objs, const Params& notifyParams)
{
    std::string err;
    auto* sd = new SlData{};
    sd->unSlId = 7;
    sd->unOps = SL_OP_MODIFY;
    sd->unCaller = SL_CALLER_WEB;
    sd->pxObjList = pravex::buildObjList(host, objs, err);
    // EXPECT and not ASSERT, because googletest's fatal checks return without a value and this
    // method returns a pointer.
    EXPECT_NE(sd->pxObjList, nullptr) << err;
    sd->pxNotifyParams = pravex::buildParamList(notifyParams);
    requests_.push_back(sd);
    return sd;
}

void Fixture::TearDown()
{
    for (SlData* sd : requests_) {
        if (sd->pxObjList != nullptr) varn_delObj(sd->pxObjList, 4, 3);
        if (sd->pxNotifyParams != nullptr) varn_delParam(sd->pxNotifyParams, 4);
        delete sd;
    }
    requests_.clear();
    qvtest::Fixture::TearDown();
}

void expectDnsmasqAccepts(const std::string& dhcpText)
{
    std::string err;
    std::vector<std::string> opts = dnsmasqOptions(dhcpText, err);
    // Checked before looking for the program, so an option without a known form fails the test
    // even where dnsmasq is not installed.
    ASSERT_EQ(err, "") << dhcpText;
    const std::string dnsmasq = findProgram("dnsmasq");
    if (dnsmasq.empty()) GTEST_SKIP() << "dnsmasq (Debian's dnsmasq-base, installed by scripts/deps.sh) is missing";
    // --test makes dnsmasq check its options and exit without serving, and the empty configuration
    // file keeps the machine's own settings out.
    std::vector<std::string> argv = {dnsmasq, "--test", "--conf-file=/dev/null"};
    argv.insert(argv.end(), opts.begin(), opts.end());
    Run r = runProgram(argv);
    EXPECT_EQ(r.status, 0) << "dnsmasq refuses the section:\n" << dhcpText << r.output;
}

void expectVtyshAccepts(const std::string& conf, const std::string& folder)
{
    const std::string vtysh = findProgram("vtysh");
    if (vtysh.empty()) GTEST_SKIP() << "vtysh (Debian's frr, installed by scripts/deps.sh) is missing";
    const std::string file = folder + "/vtysh-check.conf";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(conf.c_str(), f);
    fclose(f);
    // -C only checks the syntax of the file given by -f. The fclose above must come first, so that
    // the buffered text is in the file when vtysh reads it.
    Run r = runProgram({vtysh, "-C", "-f", file});
    EXPECT_EQ(r.status, 0) << "frr refuses ripd.conf:\n" << conf << r.output;
}

}  // namespace svc
