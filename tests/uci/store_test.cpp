// Package files: loading, the atomic commit and pending changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "qvuci.h"
#include "uci_test_util.h"

namespace {

using uci_test::TempRoot;

// Already laid out as the writer does it, with tabs and single quotes, so after a commit the old
// lines come back byte for byte and the tests can compare whole files.
const char* kNetwork = "config interface 'lan'\n\toption proto 'static'\n";

// gtest builds this fixture anew for each test, so every test starts with an empty etc/config in a
// directory of its own.
class Store : public ::testing::Test {
protected:
    // Must stay ahead of st, which is initialized from it. Members are set up in the order they
    // are declared.
    TempRoot root;
    qvuci::Store st = root.store();
    qvuci::Error err;

    // Loads a package that is expected to be there and valid. It uses EXPECT because ASSERT works
    // only in functions that return void, so after a failure the test goes on with whatever p
    // holds. With withPending false the saved changes are left out and only the file counts.
    qvuci::Package loaded(const char* name, bool withPending = true)
    {
        qvuci::Package p;
        EXPECT_EQ(qvuci::load(st, name, p, err, withPending), qvuci::LoadStatus::Ok) << err.text();
        return p;
    }
};

TEST_F(Store, PlacesFilesUnderTheRoot)
{
    EXPECT_EQ(st.configDir, root.path + "/etc/config");
    EXPECT_EQ(st.pendingDir, root.path + "/tmp/.uci");
    // Trailing slashes are trimmed, so the paths hold no double slash. An empty root gives the
    // absolute system paths.
    EXPECT_EQ(qvuci::Store::forRoot(root.path + "//").configDir, root.path + "/etc/config");
    EXPECT_EQ(qvuci::Store::forRoot("").configDir, "/etc/config");
}

// Missing is only for a file that is not there. Bad text, a refused name and a directory in place
// of the file all count as Failed.
TEST_F(Store, LoadTellsMissingFromBroken)
{
    qvuci::Package p;
    EXPECT_EQ(qvuci::load(st, "network", p, err), qvuci::LoadStatus::Missing);
    root.write("etc/config/network", "config interface 'lan'\n\toption v 'x\n");
    EXPECT_EQ(qvuci::load(st, "network", p, err), qvuci::LoadStatus::Failed);
    EXPECT_EQ(err.line, 2);
    EXPECT_EQ(qvuci::load(st, "../config/network", p, err), qvuci::LoadStatus::Failed);
    mkdir((root.path + "/etc/config/adir").c_str(), 0755);
    EXPECT_EQ(qvuci::load(st, "adir", p, err), qvuci::LoadStatus::Failed);
}

TEST_F(Store, CommitWritesThroughATemporaryFileAndKeepsThePermissions)
{
    root.write("etc/config/network", kNetwork);
    // 0640 is neither the 0600 that mkstemp gives nor the usual 0644 of a new file, so the check
    // below passes only if the mode is carried over from the old file.
    chmod(root.config("network").c_str(), 0640);
    auto edit = [](qvuci::Package& p, qvuci::Error& e) { return qvuci::setOption(p.sections[0], "ipaddr", "10.0.0.1", e); };
    ASSERT_TRUE(qvuci::commit(st, "network", edit, err)) << err.text();
    EXPECT_EQ(root.read("etc/config/network"),
              "config interface 'lan'\n\toption proto 'static'\n\toption ipaddr '10.0.0.1'\n");
    struct stat sb {};
    ASSERT_EQ(stat(root.config("network").c_str(), &sb), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(sb.st_mode & 0777, 0640u);
    EXPECT_EQ(root.list("etc/config"), std::vector<std::string>{"network"});  // no temporary left
}

TEST_F(Store, CommitLeavesTheFileAloneWhenItCannotWrite)
{
    // A broken file is never half rewritten.
    const std::string broken = "config interface 'lan'\nbogus\n";
    root.write("etc/config/network", broken);
    // A null edit means there is nothing to change beyond the pending changes, but the file must
    // still parse before it is rewritten.
    EXPECT_FALSE(qvuci::commit(st, "network", nullptr, err));
    EXPECT_EQ(err.line, 2);
    EXPECT_EQ(root.read("etc/config/network"), broken);

    // A name the writer refuses fails the commit, and the file keeps its old bytes.
    root.write("etc/config/network", kNetwork);
    // Pushes the option straight into the model instead of calling setOption, so the bad name gets
    // as far as the writer.
    auto bad = [](qvuci::Package& p, qvuci::Error&) {
        p.sections[0].options.push_back({"a b", false, {"1"}});
        return true;
    };
    EXPECT_FALSE(qvuci::commit(st, "network", bad, err));
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);

    // An edit that gives up writes nothing.
    auto giveUp = [](qvuci::Package& p, qvuci::Error&) {
        // Emptying the model makes a wrong write visible: if it were saved in spite of the false,
        // the sections would be gone from the file.
        p.sections.clear();
        return false;
    };
    EXPECT_FALSE(qvuci::commit(st, "network", giveUp, err));
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);
    // The failed commits must leave no temporary file behind either.
    EXPECT_EQ(root.list("etc/config"), std::vector<std::string>{"network"});
}

// A commit does not create a package file. As the changes are kept, nothing queued is lost when it
// fails.
TEST_F(Store, CommitOfAMissingPackageFailsAndKeepsItsPendingChanges)
{
    std::vector<qvuci::Change> changes(1);
    changes[0].kind = qvuci::Change::SetSection;
    changes[0].section = "lan";
    // For SetSection the value is the type of the section and not its name.
    changes[0].value = "dhcp";
    ASSERT_TRUE(qvuci::savePending(st, "dhcp", changes, err)) << err.text();
    EXPECT_FALSE(qvuci::commit(st, "dhcp", nullptr, err));
    EXPECT_FALSE(root.exists("etc/config/dhcp"));
    EXPECT_TRUE(qvuci::hasPending(st, "dhcp"));
    EXPECT_FALSE(qvuci::commit(st, "../dhcp", nullptr, err));
    // This is where etc/config/../dhcp would end up if the name were used as a path.
    EXPECT_FALSE(root.exists("etc/dhcp"));
}

TEST_F(Store, PendingChangesAreSeenByLaterLoadsAndReachTheFileOnlyAtCommit)
{
    root.write("etc/config/network", kNetwork);
    // Changes are applied in order, each to the result of those before it. @interface[-1]
    // therefore means wan, which the second change has just added; without that change it would be
    // lan.
    std::vector<qvuci::Change> changes(3);
    changes[0].kind = qvuci::Change::SetOption;
    changes[0].section = "lan";
    changes[0].option = "ipaddr";
    changes[0].value = "192.168.1.1";
    changes[1].kind = qvuci::Change::SetSection;
    changes[1].section = "wan";
    changes[1].value = "interface";
    changes[2].kind = qvuci::Change::AddList;
    changes[2].section = "@interface[-1]";
    changes[2].option = "dns";
    // The quote has to survive both the pending file and the final file, where it is written as
    // 'it'\''s'.
    changes[2].value = "it's";
    ASSERT_TRUE(qvuci::savePending(st, "network", changes, err)) << err.text();
    EXPECT_TRUE(qvuci::hasPending(st, "network"));
    EXPECT_EQ(root.read("etc/config/network"), kNetwork);

    const char* expected =
        R"([{"type":"interface","name":"lan","options":{"proto":"static","ipaddr":"192.168.1.1"}},)"
        R"({"type":"interface","name":"wan","options":{"dns":["it's"]}}])";
    EXPECT_EQ(uci_test::dump(loaded("network")), expected);
    // Without pending changes the load still shows the old model, which proves that saving did not
    // touch the file.
    EXPECT_EQ(uci_test::dump(loaded("network", false)),
              R"([{"type":"interface","name":"lan","options":{"proto":"static"}}])");

    ASSERT_TRUE(qvuci::commit(st, "network", nullptr, err)) << err.text();
    EXPECT_FALSE(qvuci::hasPending(st, "network"));
    // The writer puts an empty line between sections but none after the last.
    EXPECT_EQ(root.read("etc/config/network"),
              "config interface 'lan'\n\toption proto 'static'\n\toption ipaddr '192.168.1.1'\n\n"
              "config interface 'wan'\n\tlist dns 'it'\\''s'\n");
}

// A change may name a section that is no longer there. It is skipped without failing the commit,
// and the mtu change after it still reaches the file.
TEST_F(Store, ChangesThatNoLongerFitAreDropped)
{
    root.write("etc/config/network", kNetwork);
    std::vector<qvuci::Change> changes(2);
    changes[0].kind = qvuci::Change::SetOption;
    changes[0].section = "gone";
    changes[0].option = "x";
    changes[0].value = "1";
    changes[1].kind = qvuci::Change::SetOption;
    changes[1].section = "lan";
    changes[1].option = "mtu";
    changes[1].value = "1500";
    ASSERT_TRUE(qvuci::savePending(st, "network", changes, err));
    ASSERT_TRUE(qvuci::commit(st, "network", nullptr, err)) << err.text();
    EXPECT_EQ(root.read("etc/config/network"), "config interface 'lan'\n\toption proto 'static'\n\toption mtu '1500'\n");
}

TEST_F(Store, AMalformedPendingFileFailsTheLoad)
{
    root.write("etc/config/network", kNetwork);
    // TempRoot makes only etc/config and writeFile creates no directories, so both levels are made
    // here, parent first.
    mkdir((root.path + "/tmp").c_str(), 0755);
    mkdir((root.path + "/tmp/.uci").c_str(), 0700);
    root.write("tmp/.uci/network", "set 'lan' 'x' '1'\nfrobnicate\n");
    qvuci::Package p;
    EXPECT_EQ(qvuci::load(st, "network", p, err), qvuci::LoadStatus::Failed);
    EXPECT_EQ(err.line, 2);
}

TEST_F(Store, ListsOnlyPackageFiles)
{
    root.write("etc/config/network", "");
    root.write("etc/config/dhcp", "");
    root.write("etc/config/.network.AbC123", "");  // a temporary of an interrupted commit
    root.write("etc/config/bad name", "");
    mkdir((root.path + "/etc/config/sub").c_str(), 0755);
    std::vector<std::string> names;
    ASSERT_TRUE(qvuci::listPackages(st, names, err));
    // The names come back sorted, not in the order written. The dot file, the name with a blank
    // and the directory are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"dhcp", "network"}));
}

}  // namespace
