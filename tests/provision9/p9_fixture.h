// Host fixture for the bridge queries, the notification senders and the layer-2 interfaces: the
// library loaded and its operations table set, and one timeline of DNS relay calls, LED switches
// and notifications in the order they happened.
#ifndef QV_P9_FIXTURE_H
#define QV_P9_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dolv.h"
#include "mirel.h"
#include "sl_services.h"
#include "qv_fixture.h"
#include "so_fixture.h"

namespace p9 {

using qvtest::Params;

class Fixture : public qvtest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        if (HasFatalFailure()) return;
        call(SL_OP_UNINIT);
        journalAt = sym<decltype(sl_servicesPlaceholderJournal)>("sl_servicesPlaceholderJournal");
        journalSize = sym<decltype(sl_servicesPlaceholderJournalSize)>("sl_servicesPlaceholderJournalSize");
        sym<decltype(sl_servicesPlaceholderReset)>("sl_servicesPlaceholderReset")();
        writeFile("etc/config/network", "");
        self() = this;
        host.table.sendNotify = &Fixture::recordSend;
    }
    void TearDown() override
    {
        self() = nullptr;
        HostFixture::TearDown();
    }

    // Everything since the last call: "dns <id>", "led on <dev>", "led off", "notify <id>".
    std::vector<std::string> events()
    {
        flush();
        std::vector<std::string> out;
        out.swap(timeline);
        return out;
    }

    // The parameters of the n-th recorded notification.
    Params paramsOf(size_t n) const
    {
        if (n >= host.notifications.size()) return {};
        return host.notifications[n].params;
    }
    std::vector<uint32_t> notifyIds() const
    {
        std::vector<uint32_t> ids;
        for (const auto& n : host.notifications) ids.push_back(n.id);
        return ids;
    }
    size_t macJournalCount(const std::string& prefix) const
    {
        size_t n = 0;
        for (size_t i = 0; i < mirel_stub_journalSize(); i++)
            if (std::string(mirel_stub_journal(i)).rfind(prefix, 0) == 0) n++;
        return n;
    }
    std::string network() const { return readFile("etc/config/network"); }

    std::vector<std::string> timeline;

private:
    static Fixture*& self()
    {
        static Fixture* f = nullptr;
        return f;
    }
    static int recordSend(SlNotifyRecord* rec, uint32_t count)
    {
        Fixture* f = self();
        if (f != nullptr) {
            f->flush(&rec->unNotifyId);
            f->timeline.push_back("notify " + std::to_string(rec->unNotifyId));
        }
        return pravex::slotSendNotify(rec, count);
    }
    // "dns <id>": the relay read its tables right before notification <id> was sent.
    void flush(const uint32_t* punSending = nullptr)
    {
        for (; dnsSeen < host.dbReads.size(); dnsSeen++)
            if (qvtest::isRelayEventRead(host.dbReads[dnsSeen]))
                timeline.push_back(punSending != nullptr ? "dns " + std::to_string(*punSending) : "dns");
        for (; ledSeen < dolv_stub_journalSize(); ledSeen++) {
            std::string line = dolv_stub_journal(ledSeen);
            if (line.rfind("led: 16 0", 0) == 0) timeline.push_back("led off");
            size_t dev = line.find("dev=");
            if (line.rfind("led: 16 1", 0) == 0)
                timeline.push_back("led on " + line.substr(dev + 4, line.find(' ', dev) - dev - 4));
        }
    }

    decltype(sl_servicesPlaceholderJournal)* journalAt = nullptr;
    decltype(sl_servicesPlaceholderJournalSize)* journalSize = nullptr;
    size_t dnsSeen = 0;
    size_t ledSeen = 0;
};

}  // namespace p9

#endif
