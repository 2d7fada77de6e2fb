// Host fixture for the lookup tests: the library loaded, the operations table set, lists freed.
#ifndef M6_FIXTURE_H
#define M6_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "so_fixture.h"

// An exported function of the loaded library, typed by its prototype.
#define FN(name) sym<decltype(name)>(#name)

namespace m6 {

class Fixture : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        call(SL_OP_UNINIT);  // sets the operations table
    }
    void TearDown() override
    {
        for (ObjList* l : lists) varn_delObj(l, 4, 3);
        lists.clear();
        HostFixture::TearDown();
    }
    // A request-style list, freed after the test.
    ObjList* list(const std::vector<pravex::RequestObject>& objs)
    {
        std::string err;
        ObjList* l = pravex::buildObjList(host, objs, err);
        EXPECT_NE(l, nullptr) << err;
        lists.push_back(l);
        return l;
    }
    // A list read from the host database as the library reads it (mode 4), freed after the test.
    ObjList* dbList(const char* path)
    {
        ObjList* l = list({});
        char info[SL_DB_INFO_SIZE] = {};
        host.table.getValueFromDb(l, info, path, SL_DB_MODE_OBJECT, (const char*)nullptr);
        return l;
    }
    // What the library logs (up to DEBUG) while f runs.
    std::string logOf(const std::function<void()>& f, uint16_t level = 7)
    {
        setLog(level, 2);
        qvtest::StdoutCapture cap;
        cap.start();
        f();
        std::string text = cap.stop();
        setLog(1, 1);
        return text;
    }
    static bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
    static std::vector<std::string> names(ObjList* l)
    {
        std::vector<std::string> out;
        for (VarnLink* x = l->xLink.pxNext; x != &l->xLink; x = x->pxNext) out.push_back(VARN_OBJ_OF(x)->sObjName);
        return out;
    }

    std::vector<ObjList*> lists;
};

}  // namespace m6

#endif
