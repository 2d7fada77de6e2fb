#!/usr/bin/env python3
"""Scenarios of a gateway with N connections for scripts/bench.sh.

  bench_scenario.py setup N             the gateway built up through the library itself: INIT,
                                        N//4 LAN bridges, N WAN connections on eth1 (VLANs and
                                        MACVLANs, DHCP and PPPoE) and N static routes
  bench_scenario.py kinds               the request kinds, one a line
  bench_scenario.py measure KIND N STATE
                                        INIT, then the request of that kind, on the state
                                        (files and database) the setup run left (pravex-sim --state)
"""
import json
import sys

WAN_L1 = "Device.Ethernet.Interface.5."
LAN_PORTS = 4  # eth0_1..eth0_4 beside the ports of the bridges

PLATFORM = {
    "logProfile": 0,
    "commands": [{"match": "/opt/zepra/etc/iface_events.sh &", "run": 0, "status": 0}],
}

STATS = {"rxPackets": 81234, "txPackets": 40321, "rxBytes": 5368709120, "txBytes": 912345, "rxErrors": 2,
         "txErrors": 1, "rxMulticast": 17}

BASE_NETWORK = (
    "config interface 'loopback'\n\toption ifname 'lo'\n\toption proto 'static'\n"
    "\toption ipaddr '127.0.0.1'\n\toption netmask '255.0.0.0'\n\n"
    "config interface 'lan'\n\toption type 'bridge'\n\toption ifname 'eth0_1'\n\toption proto 'static'\n"
    "\toption ipaddr '192.168.1.1'\n\toption netmask '255.255.255.0'\n")


def bridges(n):
    return max(1, n // 4)


def lan_ports(n):
    return LAN_PORTS + bridges(n)


def obj(path, **params):
    return {"path": path, "params": params}


def base(n):
    ports = lan_ports(n)
    db = [
        obj("Device.IP.", InterfaceNumberOfEntries="2"),
        obj("Device.IP.Interface.1.", Enable="true", Alias="lan", Name="br-lan", LowerLayers="Device.Ethernet.Link.1.",
            X_KOMBEX_COM_UpStream="false", IPv4AddressNumberOfEntries="1"),
        obj("Device.IP.Interface.1.IPv4Address.1.", Enable="true", IPAddress="192.168.1.1",
            SubnetMask="255.255.255.0", AddressingType="Static"),
        obj("Device.IP.Interface.2.", Enable="true", Alias="loopback", Name="lo", X_KOMBEX_COM_UpStream="false",
            IPv4AddressNumberOfEntries="1"),
        obj("Device.IP.Interface.2.IPv4Address.1.", Enable="true", IPAddress="127.0.0.1", SubnetMask="255.0.0.0",
            AddressingType="Static"),
        obj("Device.Ethernet.Link.1.", Enable="true", Alias="lanlink", Name="br-lan",
            LowerLayers="Device.Bridging.Bridge.1.Port.1."),
        obj("Device.Bridging.Bridge.1.", X_KOMBEX_COM_Name="br-lan", X_KOMBEX_COM_BridgeMembers="eth0_1",
            X_KOMBEX_COM_BridgeType="LAN", PortNumberOfEntries="2"),
        obj("Device.Bridging.Bridge.1.Port.1.", Enable="true", Name="br-lan", ManagementPort="true"),
        obj("Device.Bridging.Bridge.1.Port.2.", Enable="true", Name="eth0_1", LowerLayers="Device.Ethernet.Interface.1."),
        obj("Device.Routing.", RouterNumberOfEntries="1"),
        obj("Device.Routing.Router.1.", Enable="true"),
        obj("Device.X_KOMBEX_COM_NwHardware.", WANGroupNumberOfEntries="1", LANGroupNumberOfEntries=str(ports),
            WANConnectionNumberOfEntries="0", LANConnectionNumberOfEntries="1", MACVLANEnable="true",
            DefWANMode="ETH", RegisteredWANModes="ETH"),
        obj("Device.X_KOMBEX_COM_NwHardware.WANGroup.1.", Enable="true", LinkEnable="true", Mode="ETH",
            InterfaceName="eth1", L1ObjectName=WAN_L1, MACVLAN="true", Protos="DHCP,Static,PPPoE"),
        obj("Device.X_KOMBEX_COM_NwHardware.LANConnection.1.", ConnectionName="br-lan", UciSection="lan",
            BaseInterfaceName="br-lan"),
        obj("Device.DNS.Relay.", Enable="true", Status="Enabled"),
        obj("Device.DNS.Client.", Enable="true", Status="Enabled"),
        obj("Device.Routing.RIP.", Enable="true", SupportedModes="Both", InterfaceSettingNumberOfEntries="2"),
        obj("Device.Routing.RIP.InterfaceSetting.1.", Interface="br-lan"),
        obj("Device.Routing.RIP.InterfaceSetting.2.", Interface=""),
    ]
    for p in range(1, ports + 1):
        l1 = "Device.Ethernet.Interface.%d." % (p if p < 5 else p + 1)  # 5 is the WAN port
        db.append(obj("Device.X_KOMBEX_COM_NwHardware.LANGroup.%d." % p, Enable="true", LinkEnable="true",
                      Mode="ETH", InterfaceName="eth0_%d" % p, L1ObjectName=l1))
    return db


def wan_request(i, ip, link, vlan_term, client, ppp):
    """WAN connection i: odd ones DHCP over a VLAN of eth1, even ones over a MACVLAN device of eth1
    (every fourth of them PPPoE). The first is the default."""
    link_path = "Device.Ethernet.Link.%d." % link
    ip_path = "Device.IP.Interface.%d." % ip
    objs = [{"name": link_path, "oper": "ADD", "params": [["Enable", "true"], ["LowerLayers", WAN_L1]]}]
    default = [["X_KOMBEX_COM_DefaultGateway", "true"]] if i == 1 else []
    if i % 2 == 1:
        vt = "Device.Ethernet.VLANTermination.%d." % vlan_term
        objs.append({"name": ip_path, "oper": "ADD", "params": [["Enable", "true"], ["LowerLayers", vt]] + default})
        objs.append({"name": vt, "oper": "ADD", "params": [["Enable", "true"], ["VLANID", str(100 + i)],
                                                          ["TPID", "33024"], ["LowerLayers", link_path]]})
        objs.append({"name": "Device.DHCPv4.Client.%d." % client, "oper": "ADD",
                     "params": [["Enable", "true"], ["Interface", ip_path]]})
        return objs, "vlan"
    if i % 4 == 0:
        pp = "Device.PPP.Interface.%d." % ppp
        objs.append({"name": pp, "oper": "ADD", "params": [
            ["Enable", "true"], ["LowerLayers", link_path], ["Username", "user%d@isp.example" % i],
            ["Password", "bench-pw"]]})
        objs.append({"name": pp + "PPPoE.", "oper": "ADD", "params": [["ServiceName", "svc%d" % i]]})
        objs.append({"name": ip_path, "oper": "ADD", "params": [["Enable", "true"], ["LowerLayers", pp]] + default})
        return objs, "ppp"
    objs.append({"name": ip_path, "oper": "ADD", "params": [["Enable", "true"], ["LowerLayers", link_path]] + default})
    objs.append({"name": "Device.DHCPv4.Client.%d." % client, "oper": "ADD",
                 "params": [["Enable", "true"], ["Interface", ip_path]]})
    return objs, "dhcp"


class Layout:
    """Instance numbers of what the setup adds, in the order it adds them."""

    def __init__(self, n):
        self.n = n
        self.b = bridges(n)
        # Each bridge add makes one Ethernet link and one IP interface.
        self.ip = 2 + self.b
        self.link = 1 + self.b
        self.vlan = self.client = self.ppp = 0
        self.wans = []  # (i, ip instance, kind)
        self.steps = []

    def build(self):
        self.steps.append({"op": "INIT"})
        for k in range(1, self.b + 1):
            self.steps.append({"op": "MODIFY", "caller": 2, "objects": [{
                "name": "Device.Bridging.Bridge.%d." % (k + 1), "oper": "ADD",
                "params": [["Enable", "true"], ["X_KOMBEX_COM_BridgeMembers", "eth0_%d" % (LAN_PORTS + k)]]}]})
        for i in range(1, self.n + 1):
            self.ip += 1
            self.link += 1
            kind = "vlan" if i % 2 == 1 else ("ppp" if i % 4 == 0 else "dhcp")
            if kind == "vlan":
                self.vlan += 1
            if kind == "ppp":
                self.ppp += 1
            else:
                self.client += 1
            objs, kind = wan_request(i, self.ip, self.link, self.vlan, self.client, self.ppp)
            self.wans.append((i, self.ip, kind))
            self.steps.append({"op": "MODIFY", "caller": 2, "objects": objs})
        for r in range(1, self.n + 1):
            self.steps.append({"op": "MODIFY", "caller": 2, "objects": [route(r, r)]})
        return self.steps


def route(inst, r):
    return {"name": "Device.Routing.Router.1.IPv4Forwarding.%d." % inst, "oper": "ADD", "params": [
        ["Enable", "true"], ["DestIPAddress", "10.%d.%d.0" % (r // 256, r % 256)], ["DestSubnetMask", "255.255.255.0"],
        ["GatewayIPAddress", "192.168.1.254"], ["Interface", "Device.IP.Interface.1."]]}


def setup(n):
    return {"description": "bench: a gateway with %d WAN connections" % n,
            "files": {"proc/modules": "bridge 151552 0 - Live 0x00000000\nmacvlan 28672 0 - Live 0x00000000\n",
                      "etc/config/network": BASE_NETWORK, "etc/config/dhcp": "", "etc/quagga/ripd.conf": ""},
            "platform": PLATFORM, "database": base(n), "steps": Layout(n).build()}


def stats_params():
    return [[p, ""] for p in ("BytesSent", "BytesReceived", "PacketsSent", "PacketsReceived", "ErrorsSent",
                              "ErrorsReceived", "MulticastPacketsReceived")]


def kinds(n):
    """Each request kind on the gateway the setup of n left."""
    lay = Layout(n)
    lay.build()
    ip, link = lay.ip + 1, lay.link + 1
    middle = lay.wans[(n - 1) // 2]  # a connection in the middle of the table
    other = next((w for w in lay.wans if w[0] != 1), None)  # a connection that is not the default
    vlan_of = {i: k for k, (i, _, kind) in enumerate([w for w in lay.wans if w[2] == "vlan"], 1)}
    out = {
        "INIT": [],
        "notify13-wan": [{"op": "NOTIFY", "id": 13, "params": [
            ["Type", "WAN"], ["Enable", "true"], ["LinkEnable", "true"], ["Mode", "ETH"], ["Ifname", "eth2"],
            ["L1ObjectName", "Device.Ethernet.Interface.%d." % (lan_ports(n) + 2)], ["MACVLAN", "false"],
            ["Bond", "false"], ["Protos", "DHCP,Static,PPPoE"]]}],
        "notify13-lan": [{"op": "NOTIFY", "id": 13, "params": [
            ["Type", "LAN"], ["Enable", "true"], ["LinkEnable", "true"], ["Mode", "ETH"],
            ["Ifname", "eth0_%d" % (lan_ports(n) + 1)],
            ["L1ObjectName", "Device.Ethernet.Interface.%d." % (lan_ports(n) + 3)], ["Bond", "false"]]}],
        "wanadd-dhcp": [{"op": "MODIFY", "caller": 2, "objects": wan_request(2, ip, link, 0, lay.client + 1, 0)[0]}],
        "wanadd-pppoe": [{"op": "MODIFY", "caller": 2,
                          "objects": wan_request(4, ip, link, 0, 0, lay.ppp + 1)[0]}],
        "wanadd-vlan": [{"op": "MODIFY", "caller": 2,
                         "objects": wan_request(301, ip, link, lay.vlan + 1, lay.client + 1, 0)[0]}],
        "wandel": [{"op": "MODIFY", "caller": 2, "objects": delete_objects(lay, middle, vlan_of)}],
        "route-add": [{"op": "MODIFY", "caller": 2, "objects": [route(n + 1, 300 + n)]}],
        "stats-get": [{"op": "GET", "objects": [{"name": "Device.IP.Interface.%d.Stats." % lay.wans[0][1],
                                                 "oper": "MODIFY", "params": stats_params()}]}],
    }
    if other is not None:
        out["defwan-change"] = [{"op": "MODIFY", "caller": 2, "objects": [{
            "name": "Device.IP.Interface.%d." % other[1], "oper": "MODIFY",
            "params": [["X_KOMBEX_COM_DefaultGateway", "true"]]}]}]
    out["ipaddr-add"] = [{"op": "NOTIFY", "id": 70, "params": [
        ["conn_ifname", first_name(n)], ["connname", "wan%d" % lay.wans[0][1]], ["ipaddr", "203.0.113.5"],
        ["prefix", "24"], ["nexthop", "203.0.113.1"]]}]
    return out


def delete_objects(lay, wan, vlan_of):
    i, ip, kind = wan
    objs = [{"name": "Device.IP.Interface.%d." % ip, "oper": "DELETE", "params": []}]
    link = ip - 1  # links and IP interfaces are added in step
    if kind == "vlan":
        objs.append({"name": "Device.Ethernet.VLANTermination.%d." % vlan_of[i], "oper": "DELETE", "params": []})
    if kind == "ppp":
        ppp = sum(1 for w in lay.wans if w[2] == "ppp" and w[0] <= i)
        objs.append({"name": "Device.PPP.Interface.%d." % ppp, "oper": "DELETE", "params": []})
    objs.append({"name": "Device.Ethernet.Link.%d." % link, "oper": "DELETE", "params": []})
    return objs


def first_name(n):
    """The device of the first WAN connection (the default): a MACVLAN over VLAN 101 of eth1."""
    lay = Layout(n)
    lay.build()
    return "eth1_101_wan%d" % lay.wans[0][1]


def check(kind, step):
    """What is wrong with a measured step ("" when it did what its kind is about)."""
    if step["result"] != 0:
        return "result %d" % step["result"]
    if step["leakedBlocks"] != 0 or "unexpectedSlots" in step:
        return "list blocks left or a slot the host does not serve"
    notes = [nt["id"] for nt in step["notifications"]]
    db = step["database"]
    commits = [e for c in step["uciCommits"] if c["result"] == 0 for e in c["entries"]]

    def changed(prefix):
        return any(line.startswith(prefix) for line in db)

    want = {
        "INIT": lambda: bool(commits),
        "notify13-wan": lambda: changed("added Device.X_KOMBEX_COM_NwHardware.WANGroup."),
        "notify13-lan": lambda: changed("added Device.X_KOMBEX_COM_NwHardware.LANGroup."),
        "wanadd-dhcp": lambda: 55 in notes and changed("added Device.X_KOMBEX_COM_NwHardware.WANConnection."),
        "wanadd-pppoe": lambda: 55 in notes and changed("added Device.X_KOMBEX_COM_NwHardware.WANConnection."),
        "wanadd-vlan": lambda: 114 in notes and 55 in notes
        and changed("added Device.X_KOMBEX_COM_NwHardware.WANConnection."),
        "wandel": lambda: 74 in notes and changed("deleted Device.X_KOMBEX_COM_NwHardware.WANConnection."),
        "defwan-change": lambda: 89 in notes,
        "ipaddr-add": lambda: 73 in notes and any(o["name"].endswith("IPv4Address.1.") for o in step["reply"]),
        "route-add": lambda: any(e.startswith("add network.route") for e in commits),
        "stats-get": lambda: any(p["name"] == "BytesReceived" and p["value"] == str(STATS["rxBytes"])
                                 for o in step["reply"] for p in o["params"]),
    }
    return "" if want[kind]() else "not done: " + json.dumps({"notifications": notes, "database": db})


KIND_ORDER = ["INIT", "notify13-wan", "notify13-lan", "wanadd-dhcp", "wanadd-pppoe", "wanadd-vlan", "wandel",
              "defwan-change", "ipaddr-add", "route-add", "stats-get"]


def main(argv):
    if len(argv) >= 2 and argv[1] == "kinds":
        print("\n".join(KIND_ORDER))
        return 0
    if len(argv) == 3 and argv[1] == "setup":
        json.dump(setup(int(argv[2])), sys.stdout, indent=1)
        return 0
    if len(argv) == 5 and argv[1] == "measure":
        kind, n = argv[2], int(argv[3])
        with open(argv[4]) as f:
            state = json.load(f)
        steps = kinds(n).get(kind)
        if steps is None:
            print("bench: %s has no request at N=%d, skipped" % (kind, n), file=sys.stderr)
            return 1
        platform = dict(PLATFORM, stats={first_name(n): STATS})
        json.dump({"description": "bench: %s on a gateway with %d WAN connections" % (kind, n),
                   "files": state["files"], "platform": platform, "database": state["database"],
                   "steps": [{"op": "INIT"}] + steps}, sys.stdout, indent=1)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
