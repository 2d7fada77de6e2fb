// INIT: prepares the system for the library's UCI writes and replays what the data model holds
// that no later event brings: the loopback connection and the static routes. WAN and LAN
// connections follow their interface registrations.
#include "sl_init.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "mirel.h"
#include "sl_format.h"
#include "sl_handlers.h"
#include "sl_ids.h"
#include "sl_initconn.h"
#include "sl_ipv6.h"
#include "sl_lists.h"
#include "sl_log.h"
#include "sl_path.h"
#include "sl_routes.h"
#include "sl_services.h"

namespace {

const char kInstallPrefix[] = "/opt/zepra";
const char kNetworkFile[] = "/etc/config/network";
const char kWirelessFile[] = "/etc/config/wireless";
const char kModulesFile[] = "/proc/modules";

struct FileGuard {
    FILE* f;
    explicit FileGuard(FILE* file) : f(file) {}
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    ~FileGuard()
    {
        if (f != nullptr) fclose(f);
    }
};

// 0 when the command ran and exited below 128.
int runEventsScript()
{
    char cmd[128];
    if (SL_FMT_AS("sl_handleNetworkInit", cmd, sizeof cmd, "%s/etc/iface_events.sh &", kInstallPrefix) != 0) return -2;
    int status = -1;
    if (mirel_spawn(cmd, 1, &status) != 0) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_handleNetworkInit", "Spwaning Error :[%s]", cmd);
        return -1;
    }
    if ((unsigned)status >= 128u) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_handleNetworkInit", "Command Failed :[Cmd:%s Exit Status:%d]", cmd, status);
        return -1;
    }
    return 0;
}

// Creates a missing file empty; 0, or -1 when it cannot be created.
int createEmpty(const char* path)
{
    FileGuard f(fopen(path, "w"));
    if (f.f == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, "sl_handleNetworkInit", "Unable to create file:%s\n", path);
        return -1;
    }
    return 0;
}

// A file that exists but cannot be read (EACCES) counts as present and is never overwritten.
int ensureNetworkFile()
{
    SL_LOG_AS(SL_LOG_DEBUG, "sl_handleNetworkInit", "Checking network config file existance ...\n");
    char path[256];
    if (sl_sysPath(path, sizeof path, kNetworkFile) != 0) return -1;
    FileGuard f(fopen(path, "r"));
    if (f.f == nullptr && errno != EACCES) {
        SL_LOG_AS(SL_LOG_DEBUG, "sl_handleNetworkInit", "Network file doesnot exist. [%s]\n", strerror(errno));
        return createEmpty(path);
    }
    SL_LOG_AS(SL_LOG_DEBUG, "sl_handleNetworkInit", "%s exits.\n", path);
    SL_LOG_AS(SL_LOG_DEBUG, "sl_handleNetworkInit", "Network file exists.\n");
    return 0;
}

int ensureWirelessFile()
{
    char path[256];
    if (sl_sysPath(path, sizeof path, kWirelessFile) != 0) return -1;
    struct stat st;
    if (stat(path, &st) != 0 && errno != EACCES) return createEmpty(path);
    return 0;
}

}  // namespace

// The steps of INIT below have names of their own, which their lines carry.
extern "C" {

int sl_isMACVLANBased(void)
{
    char path[256];
    if (sl_sysPath(path, sizeof path, kModulesFile) != 0) return 0;
    FileGuard f(fopen(path, "r"));
    if (f.f == nullptr) {
        SL_ERR("Error Opening /proc/modules");
        return 0;
    }
    char line[128];
    bool atLineStart = true;
    while (fgets(line, sizeof line, f.f) != nullptr) {
        // The rest of a line longer than the buffer is no module name.
        const bool wordHere = atLineStart;
        atLineStart = strchr(line, '\n') != nullptr;
        if (!wordHere) continue;
        size_t start = strspn(line, " \t");
        size_t len = strcspn(line + start, " \t\r\n");
        line[start + len] = '\0';
        const char* word = line + start;
        SL_DBG("Module Name:|%s|\n", word);
        if (strcmp(word, "macvlan") == 0) return 1;
    }
    return 0;
}

}  // extern "C"

namespace {

void reportMACVLAN(ObjList* reply)
{
    if (sl_isMACVLANBased()) {
        SL_LOG_AS(SL_LOG_INFO, "sl_isMACVLANBased", "Board supports MACVLAN\n");
        return;
    }
    SL_LOG_AS(SL_LOG_INFO, "sl_isMACVLANBased", "Board doesn't support MACVLAN\n");
    const char* name = "Device.X_KOMBEX_COM_NwHardware.";
    ObjList* obj = VARN_OBJECT_SET(reply, name, 0, 4);
    if (obj == nullptr) {
        SL_LOG_AS(SL_LOG_CRITICAL, "sl_isMACVLANBased", "VARN_OBJECT_SET failed for %s", name);
        return;
    }
    VARN_PARAM_SET(obj, "MACVLANEnable", "false");
}

bool paramIs(ObjList* obj, uint16_t paramId, const char* value)
{
    const char* v = sl_findParamValue(obj, paramId);
    return v != nullptr && strcmp(v, value) == 0;
}

typedef int (*RouteWriter)(SlRouteTables*, ObjList*, char*, uint32_t, uint32_t);

// Hands every forwarding entry whose parameter has the value to the route writer, one entry per list.
void replayRoutes(const char* func, const char* path, uint16_t paramId, const char* value, RouteWriter write)
{
    SlObjListGuard all(VARN_CREATE_OBJ());
    if (all.p == nullptr) {
        SL_LOG_AS(SL_LOG_ERROR, func, "VARN_CREATE_OBJ() Failed");
        return;
    }
    sl_dbReadObject(all.p, path);
    SlRouteTables tables;
    sl_forEachObj(all.p, [&](ObjList* obj) {
        if (!paramIs(obj, paramId, value)) return true;
        SlObjListGuard one(VARN_CREATE_OBJ());
        if (one.p == nullptr) {
            SL_LOG_AS(SL_LOG_ERROR, func, "VARN_CREATE_OBJ() Failed");
            return false;
        }
        sl_boundObj(obj);
        varn_copyObjList(one.p, 4, obj);
        // The writer may put its reason for refusing into the name buffer.
        char name[256];
        memcpy(name, obj->sObjName, sizeof name);
        name[sizeof name - 1] = '\0';
        write(&tables, one.p, name, sizeof name, 1);
        return true;
    });
}

}  // namespace

extern "C" {

void sl_initStaticRoutes(void)
{
    replayRoutes(__func__, "Device.Routing.Router.1.IPv4Forwarding.", SL_FWD4_STATICROUTE, "true",
                 sl_configureStaticRoutingIn);
}

void sl_initStaticIPv6Routes(void)
{
    replayRoutes(__func__, "Device.Routing.Router.1.IPv6Forwarding.", SL_FWD6_ORIGIN, "Static",
                 sl_configureStaticIPv6RoutingIn);
}

int sl_handleNetworkInit(SlData* pxSldata)
{
    if (pxSldata == nullptr) return -1;

    int result = runEventsScript();
    if (result == -2) return -1;

    if (ensureNetworkFile() != 0) return -1;
    if (ensureWirelessFile() != 0) return -1;

    // The host's request list stays the host's; the reply is a new list.
    ObjList* reply = VARN_CREATE_OBJ();
    pxSldata->pxObjList = reply;
    if (reply == nullptr) {
        SL_ERR("VARN_CREATE_OBJ() Failed");
        return -1;
    }

    reportMACVLAN(reply);

    uint8_t found = 0;
    if (sl_initIpConfig(pxSldata, "lo", "loopback", nullptr, 0, nullptr, 1, 1, 1, &found) != 0)
        SL_CRIT("Not able to bring up %s [%s]\n", "loopback", "lo");
    if (!found) SL_ERR("Connection %s not found in configuration\n", "lo");

    sl_initStaticRoutes();
    sl_initStaticIPv6Routes();

    sl_initDNS();
    sl_IPv6Init();
    return result;
}

int sl_initNetwork(void)
{
    MirelProcdSpawn spawn;
    memset(&spawn, 0, sizeof spawn);
    if (SL_FMT(spawn.sCommand, 128, "%s", "netifd") != 0) return -1;
    if (SL_FMT(spawn.sName, sizeof spawn.sName, "%s", "netifd") != 0) return -1;
    spawn.ucStart = 1;
    return mirel_procdSpawn("start", &spawn);
}

}  // extern "C"
