#include "so_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "dolv.h"
#include "mirel.h"
#include "scenario.h"

namespace qvtest {

void HostFixture::SetUp()
{
    std::string err;
    ASSERT_TRUE(pravex::loadSchema(host.schema, err)) << err;
    host.root = pravex::makeTempRoot();
    ASSERT_FALSE(host.root.empty());
    ASSERT_EQ(mkdir((host.root + "/etc").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((host.root + "/etc/config").c_str(), 0755), 0);
    // Set before the library is loaded, so that code running at load already finds the private
    // root.
    setenv("QUORVEL_SYSROOT", host.root.c_str(), 1);
    mirel_stub_reset();
    dolv_stub_reset();
    pravex::setCurrent(&host);
    err = pravex::loadLibrary(host, QV_LIBRARY_PATH);
    ASSERT_EQ(err, "");
    // Counted after the load, so blocks that loading itself leaves allocated are not taken for a
    // leak.
    liveAtStart = varn_liveBlocks();
}

void HostFixture::TearDown()
{
    EXPECT_EQ(host.unexpectedSlots, std::vector<std::string>{})
        << "the library called the host as the daemon would not serve it";
    if (checkLeaks) {
        EXPECT_EQ(varn_liveBlocks(), liveAtStart) << "list blocks left behind";
    }
    // This writes to variables inside the loaded library, so it has to come before unloadLibrary.
    setLog(1, 1);
    pravex::unloadLibrary(host);
    pravex::setCurrent(nullptr);
    std::string cmd = "rm -rf '" + host.root + "'";
    // The root is empty when SetUp stopped early, and a single quote in it would end the shell
    // quoting, so neither reaches rm.
    if (!host.root.empty() && host.root.find('\'') == std::string::npos) {
        int rc = system(cmd.c_str());
        (void)rc;
    }
}

pravex::DbObject& HostFixture::db(const std::string& path, const Params& params)
{
    std::string err;
    pravex::DbObject* o = pravex::addObject(host, path, err);
    if (o == nullptr) {
        ADD_FAILURE() << err;
        static pravex::DbObject dummy;
        return dummy;
    }
    std::string p = o->path;
    for (const auto& pr : params) {
        // Looked up again by path for each value, so no pointer is held across setParam.
        o = pravex::findObject(host, p);
        EXPECT_TRUE(pravex::setParam(host, *o, pr.first, pr.second, err)) << err;
    }
    return *pravex::findObject(host, p);
}

SlData HostFixture::call(uint32_t ops, const std::vector<pravex::RequestObject>& objs, uint32_t notifyId,
                         const Params& notifyParams)
{
    std::string err;
    SlData sd{};
    sd.unSlId = 1;
    sd.unOps = ops;
    sd.unCaller = SL_CALLER_PRAVEX;
    sd.unNotifyId = notifyId;
    sd.pxObjList = pravex::buildObjList(host, objs, err);
    EXPECT_NE(sd.pxObjList, nullptr) << err;
    sd.pxNotifyParams = pravex::buildParamList(notifyParams);
    ObjList* request = sd.pxObjList;
    host.entry(&host.table, &sd);
    // The entry may put another list in pxObjList. Then both lists are freed; otherwise the
    // request is freed once. The returned copy has null list pointers, so callers can use only its
    // other fields.
    if (sd.pxObjList != request) varn_delObj(sd.pxObjList, 4, 3);
    varn_delObj(request, 4, 3);
    varn_delParam(sd.pxNotifyParams, 4);
    sd.pxObjList = nullptr;
    sd.pxNotifyParams = nullptr;
    return sd;
}

std::vector<std::string> HostFixture::commits() const
{
    std::vector<std::string> out;
    for (const auto& c : host.uciCommits) {
        std::string line = c.package + ":";
        for (const auto& l : c.lines) line += " [" + l + "]";
        out.push_back(line);
    }
    return out;
}

size_t HostFixture::macJournalCount(const std::string& prefix) const
{
    size_t n = 0;
    for (size_t i = 0; i < mirel_stub_journalSize(); i++)
        if (std::string(mirel_stub_journal(i)).rfind(prefix, 0) == 0) n++;
    return n;
}

void HostFixture::writeFile(const std::string& rel, const std::string& content)
{
    std::string full = host.root + "/" + rel;
    std::string cmd = "mkdir -p '" + full.substr(0, full.rfind('/')) + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::ofstream(full) << content;
}

std::string HostFixture::readFile(const std::string& rel) const
{
    // A missing file gives an empty string, just like an empty one.
    std::ifstream in(host.root + "/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void HostFixture::setLog(uint16_t level, uint16_t type)
{
    writeLog(level, type);
    logAsked = true;
}

void HostFixture::writeLog(uint16_t level, uint16_t type)
{
    // TearDown gets here through setLog even when SetUp stopped before the load.
    if (host.handle == nullptr) return;
    *reinterpret_cast<uint16_t*>(dlsym(host.handle, "unlibquorvelLogLevel")) = level;
    *reinterpret_cast<uint16_t*>(dlsym(host.handle, "unlibquorvelLogType")) = type;
}

}  // namespace qvtest
