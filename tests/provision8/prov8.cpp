/*
 * Prepares a host for provisioning tests and turns request lists and recorded UCI calls into text.
 * SetUp makes an UNINIT call and clears the trace afterwards, so a transcript starts with the
 * test's own calls. Lists built through the fixture stay owned by it until TearDown frees them.
 * Texts can then be compared with golden files.
 */
#include "prov8.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace prov8 {

void Prov8::SetUp()
{
    HostFixture::SetUp();
    writeFile("etc/config/network", "");
    call(SL_OP_UNINIT);  // sets the operations table
    host.uciTrace.clear();
}

void Prov8::TearDown()
{
    for (ObjList* l : lists) varn_delObj(l, 4, 3);
    lists.clear();
    HostFixture::TearDown();
}

ObjList* Prov8::list(const std::vector<pravex::RequestObject>& objs)
{
    std::string err;
    ObjList* l = pravex::buildObjList(host, objs, err);
    // EXPECT is used because ASSERT cannot return a value from here; after a failed build the
    // caller gets null.
    EXPECT_NE(l, nullptr) << err;
    if (l != nullptr) lists.push_back(l);
    return l;
}

std::string Prov8::trace() const
{
    std::string out;
    for (const std::string& line : host.uciTrace) out += line + "\n";
    return out;
}

void Prov8::expectGolden(const std::string& name, const std::string& text)
{
    const std::string path = std::string(QV_PROV8_GOLDEN) + "/" + name;
    const char* update = getenv("QV_UPDATE_GOLDEN");
    // Only the exact value 1 rewrites the file, and the text is then not compared.
    if (update != nullptr && strcmp(update, "1") == 0) {
        std::ofstream(path) << text;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << "missing golden file " << path;
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(text, ss.str()) << "golden file " << name;
}

static std::string paramsOf(ObjList* o)
{
    std::string out;
    for (VarnLink* l = o->xParamAnchor.pxNext; l != &o->xParamAnchor; l = l->pxNext) {
        ParamList* p = VARN_PARAM_OF(l);
        out += " " + std::to_string(p->unParamId) + ":" + p->sParamName + "=" + p->sParamValue;
    }
    return out;
}

std::string dump(ObjList* list)
{
    std::string out;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        out += std::string(o->sObjName) + " (" + std::to_string(o->unObjId) + ", op " + std::to_string(o->unObjOper) +
               ", sid " + std::to_string(o->unSid) + "):" + paramsOf(o) + "\n";
    }
    return out;
}

std::string valueIn(ObjList* list, uint32_t nth, const char* param)
{
    uint32_t n = 0;
    for (VarnLink* l = list->xLink.pxNext; l != &list->xLink; l = l->pxNext) {
        ObjList* o = VARN_OBJ_OF(l);
        // Counting starts at 1. Past the nth object the walk goes on without looking at
        // parameters, so a missing parameter, an nth of 0 or one beyond the end all give the same
        // fallback text.
        if (++n != nth) continue;
        for (VarnLink* k = o->xParamAnchor.pxNext; k != &o->xParamAnchor; k = k->pxNext) {
            ParamList* p = VARN_PARAM_OF(k);
            if (strcmp(p->sParamName, param) == 0) return p->sParamValue;
        }
    }
    return "<none>";
}

}  // namespace prov8
