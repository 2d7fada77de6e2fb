// A host with the library loaded, the operations table set, and helpers for request lists, the
// UCI files the host writes and golden files.
#ifndef QV_PROV8_H
#define QV_PROV8_H

#include <string>
#include <vector>

#include "sl_cpu_conf.h"
#include "sl_data.h"
#include "sl_nwcfg.h"
#include "so_fixture.h"

namespace prov8 {

class Prov8 : public qvtest::HostFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A request list, freed after the test.
    ObjList* list(const std::vector<pravex::RequestObject>& objs);
    std::string network() const { return readFile("etc/config/network"); }
    // The host's UCI calls since the last clear, one per line.
    std::string trace() const;
    // Host calls and the resulting network file, as kept in the golden files.
    std::string transcript() const { return "== host calls\n" + trace() + "== etc/config/network\n" + network(); }
    // Compares with golden/<name> (QV_UPDATE_GOLDEN=1 rewrites it).
    void expectGolden(const std::string& name, const std::string& text);
    SlCpuConf& cpu() { return *sym<SlCpuConf>("xCpuConf"); }

    std::vector<ObjList*> lists;
};

// One line per object: name, object id, operation, then its parameters as id:name=value.
std::string dump(ObjList* list);
// The value of a parameter of the nth object (from 1) of a list; "<none>" when absent.
std::string valueIn(ObjList* list, uint32_t nth, const char* param);

}  // namespace prov8

#endif
