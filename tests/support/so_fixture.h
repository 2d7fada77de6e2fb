// A stand-in host with the built libquorvel.so loaded, a schema, a database and a private root.
#ifndef QV_SO_FIXTURE_H
#define QV_SO_FIXTURE_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pravex_host.h"

namespace qvtest {

using Params = std::vector<std::pair<std::string, std::string>>;

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a database object with the given values (by name, or "#id").
    pravex::DbObject& db(const std::string& path, const Params& params = {});
    // Runs one entry call with the given operation bits and request objects.
    SlData call(uint32_t ops, const std::vector<pravex::RequestObject>& objs = {}, uint32_t notifyId = 0,
                const Params& notifyParams = {});
    // A symbol of the loaded library.
    template <typename T>
    T* sym(const char* name)
    {
        void* p = dlsym(host.handle, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<T*>(p);
    }
    // Writes a file under the root.
    void writeFile(const std::string& rel, const std::string& content);
    std::string readFile(const std::string& rel) const;
    // Sets the library's log level and type directly; from then on the test sees what the library
    // prints, as it asked.
    void setLog(uint16_t level, uint16_t type);
    // The same without showing the test the library's output.
    void writeLog(uint16_t level, uint16_t type);
    // Every commit since the last clear as "package: [..] [..]", one bracket per line of its record.
    std::vector<std::string> commits() const;
    // The MAC pool calls journalled since the host started whose text begins with prefix.
    size_t macJournalCount(const std::string& prefix) const;

    pravex::Host host;
    long liveAtStart = 0;
    bool checkLeaks = true;
    bool logAsked = false;  // the test set a log level itself
};

}  // namespace qvtest

#endif
